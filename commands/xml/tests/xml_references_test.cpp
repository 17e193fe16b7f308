// What a document may reach besides itself: regular files in its own folder
// tree, never a network, never a device or a pipe.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "local_reference.h"
#include "reference_outcomes.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

namespace fs = std::filesystem;

// Counts every connection to a loopback port and closes it at once, so a
// parser that connects gets an empty answer instead of waiting.
class LoopbackListener {
 public:
  // The socket is bound to port 0 of the loopback address, because sin_port stays zero from the
  // value initialisation, so the system picks a free port; getsockname then reads that port back.
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The checks run in order and stop at the first failure; any failure throws, so no test runs
    // against a listener that does not exist.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no loopback listener");
    port_ = ntohs(address.sin_port);
    // The thread polls with a 20 ms timeout, so it sees stop_ within about that time even when no
    // connection arrives.
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd waiting{fd_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) continue;
        int connection = accept(fd_, nullptr, nullptr);
        // A failed accept is not counted.
        if (connection < 0) continue;
        ++connections_;
        close(connection);
      }
    });
  }
  ~LoopbackListener() {
    // Setting stop_ before join lets the thread's loop end. The socket is closed only after join,
    // so the thread never polls a closed descriptor.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  int Connections() const { return connections_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  // These are atomic because the listening thread writes them while the test thread reads them.
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// One parser is shared across the suite, so Record() after a load reports that load's outcome.
class XmlReferencesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    parser_ = new XMLParser();
    // tree/ is the documents' folder tree; outside.dtd lies beside it.
    fs::create_directories(TestFolder() + "tree/sub");
    // outside.dtd lies in the scratch folder, one level above tree/, and is the target that every
    // escaping reference aims at.
    WriteTestFile("outside.dtd", "<!ELEMENT a (#PCDATA)>\n<!ENTITY leak 'from outside'>");
    // Gives person a default role attribute and defines the entity company, so a successful load
    // shows both the default and the entity text.
    WriteTestFile("tree/personal.dtd",
                  "<!ELEMENT personal (person+)>\n<!ELEMENT person (#PCDATA)>\n"
                  "<!ATTLIST person role CDATA 'staff'>\n<!ENTITY company 'Orvek Works'>");
    WriteTestFile("tree/part.txt", "a part from beside");
    WriteTestFile("tree/common.ent", "<!ENTITY shared 'shared text'>");
    // rules.dtd names ../common.ent, which goes up from sub/ but stays inside tree/.
    WriteTestFile("tree/sub/rules.dtd",
                  "<!ENTITY % common SYSTEM '../common.ent'>\n%common;\n<!ELEMENT rules (#PCDATA)>");
    // The schema requires size to be an xs:int, so a value that is not a number makes the load
    // fail.
    WriteTestFile("tree/sub/level.xsd",
                  "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                  " <xs:element name='level'><xs:complexType>\n"
                  "  <xs:attribute name='size' type='xs:int' use='required'/>\n"
                  " </xs:complexType></xs:element>\n</xs:schema>");
    // The error_code overload does not throw, so a platform without symbolic links still runs the
    // other cases.
    std::error_code ignored;
    // link.dtd lies inside tree/ but points at outside.dtd.
    fs::create_symlink(TestFolder() + "outside.dtd", TestFolder() + "tree/link.dtd", ignored);
    // These are FIFOs named like a schema and a DTD; opening one for reading would wait for a
    // writer.
    mkfifo((TestFolder() + "tree/pipe.xsd").c_str(), 0600);
    mkfifo((TestFolder() + "tree/pipe.dtd").c_str(), 0600);
  }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }
  // Every document is written as tree/doc.xml, so relative references resolve against tree/; each
  // call overwrites the previous document.
  std::unique_ptr<XMLDocument> LoadInTree(const std::string& text) {
    return parser_->Load(WriteTestFile("tree/doc.xml", text).c_str(), true);
  }
  const XMLErrorHandler& Record() { return parser_->ErrorRecord(); }

  struct RefusedCase {
    std::string label;
    std::string text;
    std::string named;  // the refused reference, as the report names it
  };
  // For each case the load must fail, leave an error, and name the refused reference in its
  // message.
  void ExpectRefused(const std::vector<RefusedCase>& cases) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(c.label);
      EXPECT_FALSE(LoadInTree(c.text));
      EXPECT_TRUE(Record().HasError());
      // The message after << is streamed only when the check fails.
      EXPECT_NE(Record().ErrorMessage().find(c.named), std::string::npos) << Record().ErrorMessage();
    }
  }

  static XMLParser* parser_;
};

XMLParser* XmlReferencesTest::parser_ = nullptr;

// The schema-instance namespace declaration that the documents need in order to use
// xsi:noNamespaceSchemaLocation and xsi:schemaLocation.
const char* kXsi = "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";

TEST_F(XmlReferencesTest, NoLoadOpensANetworkConnection) {
  LoopbackListener listener;
  // Every case points at this listener, and each refusal message must contain this host and port.
  std::string host = "127.0.0.1:" + std::to_string(listener.Port());
  std::string http = "http://" + host;
  // Covers schemas, DTDs and both entity kinds, and URL forms that differ in the letter case of
  // the scheme, in the scheme itself, or in a host placed inside a file URL or a share path.
  const std::vector<RefusedCase> cases = {
      {"schema without namespace", "<level " + std::string(kXsi) + " xsi:noNamespaceSchemaLocation='" + http +
                                       "/evil.xsd' size='1'/>", host},
      {"schema for a namespace", "<t:level xmlns:t='urn:t' " + std::string(kXsi) + " xsi:schemaLocation='urn:t " +
                                     http + "/evil.xsd' size='1'/>", host},
      {"DTD", "<!DOCTYPE a SYSTEM '" + http + "/evil.dtd'>\n<a/>", host},
      {"public DTD", "<!DOCTYPE a PUBLIC '-//Test//Evil//EN' '" + http + "/evil.dtd'>\n<a/>", host},
      {"general entity", "<!DOCTYPE a [\n<!ENTITY x SYSTEM '" + http + "/x.txt'>\n]>\n<a>&x;</a>", host},
      {"parameter entity", "<!DOCTYPE a [\n<!ENTITY % p SYSTEM '" + http + "/p.ent'>\n%p;\n]>\n<a/>", host},
      {"scheme in capitals", "<!DOCTYPE a SYSTEM 'HTTP://" + host + "/evil.dtd'>\n<a/>", host},
      {"other scheme", "<!DOCTYPE a SYSTEM 'ftp://" + host + "/evil.dtd'>\n<a/>", host},
      {"file URL with a host", "<!DOCTYPE a SYSTEM 'file://" + host + "/evil.dtd'>\n<a/>", host},
      {"file URL of a share", "<!DOCTYPE a SYSTEM 'file:////" + host + "/share/evil.dtd'>\n<a/>", host},
      {"share path", "<!DOCTYPE a SYSTEM '\\\\" + host + "\\share\\evil.dtd'>\n<a/>", host},
  };
  ExpectRefused(cases);
  // None of the loads above made a connection that the listener accepted.
  EXPECT_EQ(listener.Connections(), 0);
}

TEST_F(XmlReferencesTest, ReferencesInsideTheDocumentsFolderTreeLoad) {
  std::unique_ptr<XMLDocument> personal = LoadInTree(
      "<!DOCTYPE personal SYSTEM 'personal.dtd'>\n<personal><person>&company;</person></personal>");
  // Entry 1 below is person, the only child of personal at entry 0.
  ASSERT_TRUE(personal) << Record().ErrorMessage();
  // The default value and the entity both come from the DTD beside it.
  EXPECT_EQ(personal->GetAttributeValueByName(1, "role"), "staff");
  EXPECT_EQ(personal->GetNodeTextContent(1), "Orvek Works");

  struct LoadsCase {
    std::string label;
    std::string text;
    std::string content;  // text content of the document element
  };
  // A reference resolves against the folder of the file that holds it, so rules.dtd in sub/
  // reaches ../common.ent. Backslashes act as separators. A file URL with an absolute path inside
  // the tree loads, though a plain absolute path is refused in the next test.
  const std::vector<LoadsCase> cases = {
      {"DTD in a subfolder naming one above it", "<!DOCTYPE rules SYSTEM 'sub/rules.dtd'>\n<rules>&shared;</rules>",
       "shared text"},
      {"backslashes", "<!DOCTYPE rules SYSTEM 'sub\\rules.dtd'>\n<rules>&shared;</rules>", "shared text"},
      {"general entity beside", "<!DOCTYPE a [\n<!ELEMENT a (#PCDATA)>\n<!ENTITY x SYSTEM 'part.txt'>\n]>\n<a>&x;</a>", "a part from beside"},
      {"parameter entity beside", "<!DOCTYPE a [\n<!ELEMENT a (#PCDATA)>\n<!ENTITY % p SYSTEM 'common.ent'>\n%p;\n]>\n<a>&shared;</a>",
       "shared text"},
      {"public DTD by file URL inside",
       "<!DOCTYPE personal PUBLIC '-//Test//Personal//EN' 'file://" + TestFolder() +
           "tree/personal.dtd'>\n<personal><person>&company;</person></personal>",
       "Orvek Works"},
      {"schema in a subfolder", "<level " + std::string(kXsi) + " xsi:noNamespaceSchemaLocation='sub/level.xsd' size='7'/>",
       ""},
  };
  for (const LoadsCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<XMLDocument> document = LoadInTree(c.text);
    ASSERT_TRUE(document) << Record().ErrorMessage();
    // The schema case has no text, so its expected content is empty.
    EXPECT_EQ(document->GetNodeTextContent(0), c.content);
  }
  // The schema in the subfolder validates, so a wrong value is reported.
  EXPECT_FALSE(LoadInTree("<level " + std::string(kXsi) + " xsi:noNamespaceSchemaLocation='sub/level.xsd' size='x'/>"));
  // The report quotes the rejected value.
  EXPECT_NE(Record().ErrorMessage().find("'x'"), std::string::npos) << Record().ErrorMessage();
}

TEST_F(XmlReferencesTest, ReferencesLeavingTheTreeOrToOtherThanRegularFilesAreRefused) {
  // The tree's path with a trailing slash, used to build absolute paths inside it.
  std::string tree = TestFolder() + "tree/";
  // Each case either leaves tree/ through a file URL, "..", or a link, or names something that is
  // not a readable regular file: a FIFO, standard input, a folder or a missing file. An absolute
  // path is refused even when it points inside tree/.
  const std::vector<RefusedCase> cases = {
      {"absolute path, even inside", "<!DOCTYPE personal SYSTEM '" + tree + "personal.dtd'>\n<personal/>",
       "personal.dtd"},
      {"file URL outside", "<!DOCTYPE a SYSTEM 'file://" + TestFolder() + "outside.dtd'>\n<a>&leak;</a>",
       "outside.dtd"},
      {"parent folder", "<!DOCTYPE a SYSTEM '../outside.dtd'>\n<a>&leak;</a>", "outside.dtd"},
      {"down and out again", "<!DOCTYPE a SYSTEM 'sub/../../outside.dtd'>\n<a>&leak;</a>", "outside.dtd"},
      {"link leading outside", "<!DOCTYPE a SYSTEM 'link.dtd'>\n<a>&leak;</a>", "link.dtd"},
      {"entity outside", "<!DOCTYPE a [\n<!ENTITY x SYSTEM '../outside.dtd'>\n]>\n<a>&x;</a>", "outside.dtd"},
      {"pipe as DTD", "<!DOCTYPE a SYSTEM 'pipe.dtd'>\n<a/>", "pipe.dtd"},
      {"pipe as schema", "<level " + std::string(kXsi) + " xsi:noNamespaceSchemaLocation='pipe.xsd' size='1'/>",
       "pipe.xsd"},
      {"standard input as schema",
       "<level " + std::string(kXsi) + " xsi:noNamespaceSchemaLocation='/proc/self/fd/0' size='1'/>",
       "/proc/self/fd/0"},
      {"folder as DTD", "<!DOCTYPE a SYSTEM 'sub'>\n<a/>", "sub"},
      {"missing file", "<!DOCTYPE a SYSTEM 'missing.dtd'>\n<a/>", "missing.dtd"},
  };
  ExpectRefused(cases);
}

struct ResolveCase {
  const char* label;
  std::string base;
  std::string systemId;
  std::string expected;  // empty: refused
};

TEST(ResolveLocalReferenceTest, ResolvesAgainstTheReferringEntitysFolderWithinTheRoot) {
  fs::create_directories(TestFolder() + "resolve/a/b");
  WriteTestFile("resolve/doc.xml", "<a/>");
  WriteTestFile("resolve/top.dtd", "");
  WriteTestFile("resolve/a/b/deep.dtd", "");
  WriteTestFile("resolve/a/space d.dtd", "");
  WriteTestFile("above.dtd", "");
  // The root is the folder that holds doc.xml; the expected paths are built from its onDisk form.
  ReferenceRoot tree = DocumentFolderTree(TestFolder() + "resolve/doc.xml");
  std::string root = tree.onDisk;
  ASSERT_FALSE(root.empty());
  const std::vector<ResolveCase> cases = {
      {"beside the document", "", "top.dtd", root + "/top.dtd"},
      {"below", root + "/doc.xml", "a/b/deep.dtd", root + "/a/b/deep.dtd"},
      {"up from an entity below", root + "/a/b/deep.dtd", "../../top.dtd", root + "/top.dtd"},
      {"base as file URL", "file://" + root + "/a/b/deep.dtd", "../../top.dtd", root + "/top.dtd"},
      {"escaped file URL", "", "file://" + root + "/a/space%20d.dtd", root + "/a/space d.dtd"},
      {"localhost file URL", "", "file://localhost" + root + "/top.dtd", root + "/top.dtd"},
      {"above the root", root + "/doc.xml", "../above.dtd", ""},
      {"base with a network scheme", "http://example.test/doc.xml", "top.dtd", ""},
      {"drive letter", "", "C:/top.dtd", ""},
      {"empty", "", "", ""},
      // The same file named through another machine: "//" is this machine's
      // root on Linux, a share on Windows; both builds refuse it.
      {"double slash", "", "/" + root + "/top.dtd", ""},
      {"file URL with four slashes", "", "file:///" + root + "/top.dtd", ""},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<std::string> resolved = ResolveLocalReference(tree, c.base, c.systemId);
    // value_or("") turns a refusal into the empty string that the table expects.
    EXPECT_EQ(resolved.value_or(""), c.expected);
  }
}

// The paths handed to the opener during the checked calls; cleared before each check.
std::vector<std::string> g_opened;

// The opener passed to the resolver: it records the path, then opens it with
// OpenReferenceForReading.
HANDLE RecordOpen(const char* path) {
  g_opened.push_back(path);
  return OpenReferenceForReading(path);
}

TEST(ResolveLocalReferenceTest, AReferenceNamingAHostNeverReachesTheFileSystem) {
  fs::create_directories(TestFolder() + "resolve");
  WriteTestFile("resolve/doc.xml", "<a/>");
  ReferenceRoot tree = DocumentFolderTree(TestFolder() + "resolve/doc.xml");
  ASSERT_FALSE(tree.onDisk.empty());
  struct HostCase {
    const char* reference;
    bool namesAHost;
  };
  // The host forms mix slashes and backslashes, vary letter case, use percent escapes in the host
  // part, or use the long-path UNC prefix and a pipe path. The false cases show that "//" inside a
  // relative path, a single leading slash, and file URLs without a host or with localhost are not
  // hosts.
  const HostCase cases[] = {
      {"\\\\host\\share\\x.dtd", true},
      {"//host/share/x.dtd", true},
      {"\\/host/share/x.dtd", true},
      {"file://host/share/x.dtd", true},
      {"FILE://Host/x.dtd", true},
      {"file:////host/share/x.dtd", true},
      {"file:\\\\host\\share\\x.dtd", true},
      {"file:/\\host/share/x.dtd", true},
      {"file://localhost//host/share/x.dtd", true},
      {"file:///%2F%2Fhost/share/x.dtd", true},
      {"file:///%5C%5Chost/share/x.dtd", true},
      {"file://%68ost/x.dtd", true},
      {"http://host/x.dtd", true},
      {"\\\\?\\UNC\\host\\share\\x.dtd", true},
      {"\\\\.\\pipe\\x", true},
      {"file:///tmp/x.dtd", false},
      {"file://localhost/tmp/x.dtd", false},
      {"sub/x.dtd", false},
      {"sub//x.dtd", false},
      {"/x.dtd", false},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(NamesAHost(c.reference), c.namesAHost);
    // Local references are only classified here; the last lines of the test show that one does
    // reach the opener.
    if (!c.namesAHost) continue;
    g_opened.clear();
    // Tried with no base and with the document as base; either way the call must fail without
    // opening anything.
    EXPECT_FALSE(ResolveLocalReference(tree, "", c.reference, RecordOpen));
    EXPECT_FALSE(ResolveLocalReference(tree, tree.onDisk + "/doc.xml", c.reference, RecordOpen));
    // front() is evaluated only when the check fails, that is, when the vector holds a path.
    EXPECT_TRUE(g_opened.empty()) << g_opened.front();
  }
  // The opener is the one way in: a local reference does reach it.
  g_opened.clear();
  WriteTestFile("resolve/top.dtd", "");
  // top.dtd now exists, so this resolution succeeds through RecordOpen.
  EXPECT_TRUE(ResolveLocalReference(tree, "", "top.dtd", RecordOpen));
  // The one local reference led to exactly one recorded open.
  EXPECT_EQ(g_opened.size(), 1u);
}

// The table the Windows program checks under Wine.
TEST(ResolveLocalReferenceTest, TheSharedTableOfOutcomesHolds) {
  std::string folder = TestFolder() + "outcomes";
  fs::create_directories(folder);
  // Runs the shared checks with the newly created outcomes folder.
  OutcomeChecks checks = CheckReferenceOutcomes(folder);
  // An empty list would let the loop below pass without checking anything.
  EXPECT_FALSE(checks.empty());
  // Each failing check reports its name and detail.
  for (const OutcomeCheck& check : checks) EXPECT_TRUE(check.held) << check.name << ": " << check.detail;
}

}  // namespace
