// Grammars and elements past what the library's recursive builders and list
// searches can take: each refused as a failed load with a report, on a
// 1 MB stack as on the main thread of a Windows process, and those at the
// bounds loaded there.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grammar_bounds.h"
#include "pattern_check.h"
#include "processor_seconds.h"
#include "xml_parser.h"
#include "xml_test_files.h"

namespace {

// The default stack reserve of a Windows program's main thread.
constexpr size_t kWindowsMainStack = size_t{1} << 20;

// Runs work on a thread of its own with a stack of stackBytes.
void RunOnStack(size_t stackBytes, const std::function<void()>& work) {
  // The attributes carry only the stack size; everything else is default, including joinable,
  // which the pthread_join below relies on.
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  // If the size is refused, the test stops here before any thread starts, so work never runs on a
  // default-sized stack that would hide a recursion too deep for 1 MB.
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  // A lambda with no captures converts to the plain function pointer pthread_create takes. It
  // casts the argument back to the std::function and calls it.
  auto call = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // work is passed by address and read back as const; the const_cast only fits the void*
  // parameter. The reference stays valid because the join below comes before the function returns.
  ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&work)), 0);
  // Joining before returning keeps work, and whatever it captured by reference such as an Outcome,
  // alive while the thread runs. It also makes the thread's writes visible to the caller.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Joins times copies of piece, with separator between them and none before the first; times 0
// gives an empty string. Example: Repeated("a", 3, ",") is "a,a,a".
std::string Repeated(const std::string& piece, size_t times, const std::string& separator = "") {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += (i ? separator : "") + piece;
  return text;
}

// Like Repeated, but each copy carries its index, so the names never clash. Example: Numbered("a",
// 3, "?", ",") is "a0?,a1?,a2?".
std::string Numbered(const std::string& prefix, size_t count, const std::string& suffix, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += (i ? separator : "") + prefix + std::to_string(i) + suffix;
  return text;
}

// A document with an internal DTD of declarations and then body.
std::string WithDtd(const std::string& declarations, const std::string& body) {
  // The DOCTYPE always names r as the root, so body's document element must be r for the document
  // to validate.
  return "<!DOCTYPE r [" + declarations + "]>" + body;
}

// A schema whose top level is declarations, and a document validated by it.
const char* kSchemaHead = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
// The head binds xs to the XML Schema namespace and declares no target namespace, which matches
// the noNamespaceSchemaLocation that SchemaDocument uses.
std::string Schema(const std::string& declarations) { return kSchemaHead + declarations + "</xs:schema>"; }
// schemaFile is written into the attribute as it is; callers pass bare names of files written into
// the same test folder as the document.
std::string SchemaDocument(const std::string& schemaFile, const std::string& body) {
  return "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='" + schemaFile +
         "'>" + body + "</r>";
}

// One load to attempt. make runs only when Check reaches the case, not when the list is built, so
// a case never finds its files already overwritten by a later case.
struct Case {
  const char* label;
  std::function<std::string()> make;  // writes the files beside it, gives the document text
  bool loads;                         // within the bounds: loads (and so validates)
  // The pointer must outlive Check; the tests pass c_str() of strings declared before the Check
  // call. An empty refusal is found at position 0 of any message, so such a case only requires a
  // failed load with an error.
  const char* refusal;                // otherwise: a part of the report's text
};

// Filled on the small-stack thread and read by the caller only after the join.
struct Outcome {
  bool loaded = false;
  bool hasError = false;
  std::string message;
  double seconds = 0;  // processor time of the load
};

class XmlGrammarBoundsTest : public ::testing::Test {
 protected:
  // One parser serves every case of the suite. Each Load replaces its error record, so an outcome
  // is read right after its own load.
  static void SetUpTestSuite() { parser_ = new XMLParser(); }
  static void TearDownTestSuite() {
    delete parser_;
    parser_ = nullptr;
  }

  // Loads the case's document on a 1 MB stack.
  static Outcome LoadOnSmallStack(const Case& c) {
    // make runs on the calling thread's normal stack; only the load itself runs on the 1 MB stack.
    // Every case writes grammar.xml, so each case's document replaces the one before.
    const std::string path = WriteTestFile("grammar.xml", c.make());
    Outcome outcome;
    // The lambda captures path and outcome by reference, which holds because RunOnStack joins
    // before it returns.
    RunOnStack(kWindowsMainStack, [&] {
      std::clock_t start = std::clock();
      std::unique_ptr<XMLDocument> document = parser_->Load(path.c_str(), true);
      // std::clock counts the processor time of the process, so waiting on a busy machine does not
      // count against the bound.
      outcome.seconds = ProcessorSecondsSince(start);
      outcome.loaded = document != nullptr;
      // The record is read on the same thread straight after the load, before any other load can
      // replace it.
      outcome.hasError = parser_->ErrorRecord().HasError();
      outcome.message = parser_->ErrorRecord().ErrorMessage();
    });
    return outcome;
  }

  // A case within the bounds must give a document. A case past them must give no document, an
  // error, and a message containing refusal. The time bound applies to both, so a refusal must
  // also come quickly, not after the costly work it guards against.
  static void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      Outcome outcome = LoadOnSmallStack(c);
      if (c.loads) {
        EXPECT_TRUE(outcome.loaded) << outcome.message;
      } else {
        EXPECT_FALSE(outcome.loaded);
        EXPECT_TRUE(outcome.hasError);
        EXPECT_NE(outcome.message.find(c.refusal), std::string::npos) << outcome.message;
      }
      // A sanitizer build is slow; the bound of a Release build is 20 s.
      EXPECT_LT(outcome.seconds, 60.0);
    }
  }

  static XMLParser* parser_;
};

XMLParser* XmlGrammarBoundsTest::parser_ = nullptr;

// Shorthand for the content-particle bound, which the cases probe at, one past, and far past.
const size_t kParticles = kMaxContentParticles;

TEST_F(XmlGrammarBoundsTest, DtdContentModelsPastTheBoundAreRefused) {
  // a is declared EMPTY, so each <a/> child in a body matches it.
  const std::string leaf = "<!ELEMENT a EMPTY>";
  // count copies of item, joined by separator, form r's model. The body holds exactly count a
  // elements, so a sequence within the bound also validates.
  auto sequence = [&](size_t count, const std::string& item, const std::string& separator) {
    return WithDtd("<!ELEMENT r (" + Repeated(item, count, separator) + ")>" + leaf, "<r>" + Repeated("<a/>", count) + "</r>");
  };
  // Each particle names a different element, a0, a1 and so on, each made optional. The empty <r/>
  // is therefore valid, and the count comes from distinct names rather than from repeats of one.
  auto optionals = [&](size_t count) {
    return WithDtd("<!ELEMENT r (" + Numbered("a", count, "?", ",") + ")>" + Numbered("<!ELEMENT a", count, " EMPTY>", ""),
                   "<r/>");
  };
  // depth opening parentheses, then a, then depth ")*" closings. Example: depth 2 gives ((a)*)*.
  // The particle count stays small while the nesting grows, so this probes recursion depth on the
  // 1 MB stack rather than the particle bound.
  auto nestedRepeats = [&](size_t depth) {
    return WithDtd("<!ELEMENT r " + Repeated("(", depth) + "a" + Repeated(")*", depth) + ">" + leaf, "<r><a/></r>");
  };
  // Declared before Check so the c_str() pointers stored in the cases stay valid while the cases
  // run.
  const std::string tooMany = "more than " + std::to_string(kParticles) + " particles";
  Check({
      {"a sequence at the bound", [&] { return sequence(kParticles, "a", ","); }, true, ""},
      {"a sequence one past", [&] { return sequence(kParticles + 1, "a", ","); }, false, tooMany.c_str()},
      {"a sequence of fifty thousand names", [&] { return sequence(50000, "a", ","); }, false, tooMany.c_str()},
      {"a choice of fifty thousand names", [&] { return WithDtd("<!ELEMENT r (" + Repeated("a", 50000, "|") + ")*>" + leaf, "<r/>"); },
       false, tooMany.c_str()},
      {"mixed content of fifty thousand names",
       [&] { return WithDtd("<!ELEMENT r (#PCDATA|" + Repeated("a", 50000, "|") + ")*>" + leaf, "<r/>"); }, false,
       tooMany.c_str()},
      {"optional particles at the bound", [&] { return optionals(kParticles); }, true, ""},
      {"five thousand optional particles", [&] { return optionals(5000); }, false, tooMany.c_str()},
      {"repeats nested nine hundred deep", [&] { return nestedRepeats(900); }, true, ""},
      // The external DTD goes through the same declarations.
      // Cut off inside the model, so that the library gives it up itself.
      {"fifty thousand names and no end", [&] { return "<!DOCTYPE r [<!ELEMENT r (" + Repeated("a", 50000, ",") + ",("; },
       false, ""},
      {"fifty thousand names and a wrong end", [&] { return "<!DOCTYPE r [<!ELEMENT r (" + Repeated("a", 50000, ",") + ",#)>]><r/>"; },
       false, ""},
      {"an external DTD of fifty thousand names",
       [&] {
         // Written under the name the document's SYSTEM identifier gives, in the same folder as
         // grammar.xml.
         WriteTestFile("long.dtd", "<!ELEMENT r (" + Repeated("a", 50000, ",") + ")>" + leaf);
         return std::string("<!DOCTYPE r SYSTEM 'long.dtd'><r/>");
       },
       false, tooMany.c_str()},
  });
}

TEST_F(XmlGrammarBoundsTest, SchemasPastTheBoundsAreRefusedBeforeTheLibraryReadsThem) {
  // Writes the file and returns its bare name, so a schema can be written and referenced in one
  // expression inside SchemaDocument.
  auto write = [](const std::string& name, const std::string& text) {
    WriteTestFile(name, text);
    return name;
  };
  // depth nested xs:sequence elements around one declaration of a. The body <a/> makes
  // <r><a/></r>, which matches r's content, so a schema within the bound also validates.
  auto nested = [&](size_t depth) {
    std::string particles = Repeated("<xs:sequence>", depth) + "<xs:element name='a'/>" + Repeated("</xs:sequence>", depth);
    return SchemaDocument(write("nested.xsd", Schema("<xs:element name='r'><xs:complexType>" + particles +
                                                     "</xs:complexType></xs:element>")),
                          "<a/>");
  };
  // count declarations of a in one sequence, each with minOccurs 0, so an empty r is valid
  // whatever the count.
  auto wide = [&](size_t count) {
    return SchemaDocument(
        write("wide.xsd", Schema("<xs:element name='r'><xs:complexType><xs:sequence>" +
                                 Repeated("<xs:element name='a' minOccurs='0'/>", count) +
                                 "</xs:sequence></xs:complexType></xs:element>")),
        "");
  };
  // attributes go onto the sequence holding a then b. The body holds one a and one b.
  auto occurs = [&](const std::string& attributes) {
    return SchemaDocument(write("occurs.xsd", Schema("<xs:element name='r'><xs:complexType><xs:sequence " + attributes +
                                                     "><xs:element name='a'/><xs:element name='b'/></xs:sequence>"
                                                     "</xs:complexType></xs:element>")),
                          "<a/><b/>");
  };
  // Groups of width references to the group before, levels deep: about
  // width^(levels + 1) particles.
  auto groups = [&](size_t levels, size_t width, bool lastFirst) {
    // g0 holds width optional elements, and each g_i holds width references to g_(i-1). Counting
    // every sequence and element of the expansion, levels 2 and width 9 give 1 + 9 + 81 + 729 =
    // 820 particles. Levels 5 and width 10 give 1,111,111 particles.
    std::vector<std::string> definitions;
    definitions.push_back("<xs:group name='g0'><xs:sequence>" + Repeated("<xs:element name='a' minOccurs='0'/>", width) +
                          "</xs:sequence></xs:group>");
    for (size_t i = 1; i <= levels; ++i)
      definitions.push_back("<xs:group name='g" + std::to_string(i) + "'><xs:sequence>" +
                            Repeated("<xs:group ref='g" + std::to_string(i - 1) + "'/>", width) + "</xs:sequence></xs:group>");
    std::string text;
    // lastFirst writes the definitions from the top group down to g0, so every reference comes
    // before the group it names. The cases expect the same refusal in either order.
    if (lastFirst)
      for (auto d = definitions.rbegin(); d != definitions.rend(); ++d) text += *d;
    else
      for (const std::string& d : definitions) text += d;
    // r's content is the top group, so expanding it pulls in every level.
    return SchemaDocument(write("groups.xsd", Schema(text + "<xs:element name='r'><xs:complexType><xs:group ref='g" +
                                                     std::to_string(levels) + "'/></xs:complexType></xs:element>")),
                          "");
  };
  // The same groups, each in a file of its own that includes the file of the
  // group it uses: every reference names a group the next file defines.
  auto groupFiles = [&](size_t levels, size_t width) {
    // Level i's file includes level i-1's file and defines g_i, which references g_(i-1). The top
    // file levels.xsd includes the last level, so a group is complete only once all the includes
    // below it are read.
    for (size_t i = 0; i <= levels; ++i) {
      std::string particles = i == 0 ? Repeated("<xs:element name='a' minOccurs='0'/>", width)
                                     : Repeated("<xs:group ref='g" + std::to_string(i - 1) + "'/>", width);
      write("level" + std::to_string(i) + ".xsd",
            Schema((i ? "<xs:include schemaLocation='level" + std::to_string(i - 1) + ".xsd'/>" : std::string()) +
                   "<xs:group name='g" + std::to_string(i) + "'><xs:sequence>" + particles + "</xs:sequence></xs:group>"));
    }
    return SchemaDocument(write("levels.xsd", Schema("<xs:include schemaLocation='level" + std::to_string(levels) +
                                                     ".xsd'/><xs:element name='r'><xs:complexType><xs:group ref='g" +
                                                     std::to_string(levels) + "'/></xs:complexType></xs:element>")),
                          "");
  };
  // A chain of files, each including the next.
  auto includes = [&](size_t files) {
    // chainI includes chainI+1, and the last file declares r. Example: files 3 writes chain0 and
    // chain1 with includes, and chain2 with the declaration.
    for (size_t i = 0; i < files; ++i)
      write("chain" + std::to_string(i) + ".xsd",
            Schema(i + 1 < files ? "<xs:include schemaLocation='chain" + std::to_string(i + 1) + ".xsd'/>"
                                 : "<xs:element name='r'/>"));
    // chain0.xsd was already written by the loop, so its name is used directly rather than through
    // write.
    return SchemaDocument("chain0.xsd", "");
  };
  // The schema restricts r's text to expression and value becomes r's content. The expression sits
  // inside a single-quoted attribute, so it must not contain a single quote.
  auto pattern = [&](const std::string& expression, const std::string& value) {
    return "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:noNamespaceSchemaLocation='" +
           write("pattern.xsd", Schema("<xs:element name='r'><xs:simpleType><xs:restriction base='xs:string'>"
                                       "<xs:pattern value='" + expression + "'/></xs:restriction></xs:simpleType>"
                                       "</xs:element>")) +
           "'>" + value + "</r>";
  };
  const std::string tooMany = "more than " + std::to_string(kParticles) + " particles";
  const std::string tooDeep = "deeper than " + std::to_string(kMaxSchemaNesting);
  Check({
      {"nesting within the bound", [&] { return nested(kMaxSchemaNesting - 8); }, true, ""},
      {"nesting one past", [&] { return nested(kMaxSchemaNesting); }, false, tooDeep.c_str()},
      {"sequences twenty thousand deep", [&] { return nested(20000); }, false, tooDeep.c_str()},
      {"a sequence at the bound", [&] { return wide(kParticles - 1); }, true, ""},
      {"a sequence of fifty thousand", [&] { return wide(50000); }, false, tooMany.c_str()},
      {"a sequence written out a million times", [&] { return occurs("minOccurs='1000000' maxOccurs='1000000'"); },
       false, tooMany.c_str()},
      {"a sequence that may repeat without bound", [&] { return occurs("maxOccurs='unbounded'"); }, true, ""},
      {"groups of groups, a million particles", [&] { return groups(5, 10, false); }, false, tooMany.c_str()},
      {"the same, the groups written last first", [&] { return groups(5, 10, true); }, false, tooMany.c_str()},
      {"groups of groups within the bound", [&] { return groups(2, 9, false); }, true, ""},  // 820
      {"groups of groups in files read one after the other", [&] { return groupFiles(5, 10); }, false, tooMany.c_str()},
      {"the same within the bound", [&] { return groupFiles(2, 9); }, true, ""},
      {"includes within the bound", [&] { return includes(kMaxSchemaFiles); }, true, ""},
      {"includes past the bound", [&] { return includes(kMaxSchemaFiles + 1); }, false, "schema files"},
      {"a schema file with a DTD",
       [&] {
         // The schema file itself opens with an internal DTD; the case expects the report to name
         // the declaration, whatever the schema after it says.
         return SchemaDocument(write("dtd.xsd", "<!DOCTYPE xs:schema [<!ELEMENT x (" + Repeated("a", 50000, ",") + ")>]>" +
                                                    Schema("<xs:element name='r'/>")),
                               "");
       },
       false, "document type declaration"},
      {"a pattern that backtracks", [&] { return pattern("(a|aa)*b", Repeated("a", 40)); }, false, "could take"},
      {"a pattern that matches", [&] { return pattern("(\\d{1,3}\\.){3}\\d{1,3}", "192.168.0.1"); }, true, ""},
  });
}

TEST_F(XmlGrammarBoundsTest, ElementsWithTooManyAttributesAreRefused) {
  // The same message text is expected for plain attributes, namespace declarations and attributes
  // defaulted from the DTD alike.
  const std::string tooMany = "more than " + std::to_string(kMaxAttributesPerElement) + " attributes";
  // Names a0, a1 and so on are distinct, so apart from the count the element is well formed.
  auto attributes = [](size_t count) { return "<r " + Numbered("a", count, "='1'", " ") + "/>"; };
  // Each prefix p0, p1 and so on declares a namespace; the cases expect these counted against the
  // attribute bound.
  auto namespaces = [](size_t count) { return "<r " + Numbered("xmlns:p", count, "='urn:x'", " ") + "/>"; };
  // No attribute is written in <r/>; they all come from defaults in the ATTLIST, so the count has
  // to arise while the DTD is applied.
  auto defaults = [](size_t count) {
    return WithDtd("<!ELEMENT r EMPTY><!ATTLIST r " + Numbered("a", count, " CDATA '1'", " ") + ">", "<r/>");
  };
  Check({
      {"attributes at the bound", [&] { return attributes(kMaxAttributesPerElement); }, true, ""},
      {"attributes one past", [&] { return attributes(kMaxAttributesPerElement + 1); }, false, tooMany.c_str()},
      {"a hundred thousand attributes", [&] { return attributes(100000); }, false, tooMany.c_str()},
      {"a hundred thousand namespace declarations", [&] { return namespaces(100000); }, false, tooMany.c_str()},
      {"a hundred thousand defaulted attributes", [&] { return defaults(100000); }, false, tooMany.c_str()},
  });
}

TEST_F(XmlGrammarBoundsTest, OnlyARegularFileIsOpened) {
  // A named pipe: opening it for reading waits for a writer, so a load that opened it would block.
  const std::string fifo = TestFolder() + "document.fifo";
  // Removes any pipe left from an earlier run, since mkfifo fails when the path exists.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Three paths that are not regular files: the pipe, a folder, and a device that reads zeros
  // without end.
  for (const std::string& path : {fifo, TestFolder(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    std::clock_t start = std::clock();
    EXPECT_FALSE(parser_->Load(path.c_str(), true));
    EXPECT_TRUE(parser_->ErrorRecord().HasError());
    // A short bound, since a load that waited on the pipe or read the device would take far longer
    // or never return.
    EXPECT_LT(ProcessorSecondsSince(start), 5.0);
  }
  std::remove(fifo.c_str());
}

TEST(PatternRefusalTest, RefusesPatternsWhoseMatchingCouldBacktrackWithoutEnd) {
  // refused says whether PatternRefusal returns a value for the pattern.
  struct PatternCase {
    const char16_t* pattern;
    bool refused;
  };
  const std::vector<PatternCase> cases = {
      {u"[a-z]+", false},
      {u"(\\d{1,3}\\.){3}\\d{1,3}", false},
      {u"(ab|cd)?x", false},
      {u"[(]+[)]*", false},          // brackets in a class are characters
      {u"\\(+\\)*", false},          // so are escaped ones
      {u"\\p{Lu}+(\\p{Ll})?", false},
      {u"(a*)*b", true},
      {u"(a+)+", true},
      {u"(a|aa)*b", true},
      {u"((a|b)c)+", true},          // a choice deeper inside counts too
      {u"(a?){2,}", true},
      {u"(a|b){17}", true},          // many counted repeats of a choice
      {u"(a|b){16}", false},
      {u"(a*){2}", true},
      {u"a{1001}", true},
      {u"((((((((((((((((((a))))))))))))))))))", true},  // 18 levels
  };
  for (const PatternCase& c : cases) {
    // Each UTF-16 unit is narrowed to a char, which reproduces these ASCII patterns in the trace.
    SCOPED_TRACE(std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)));
    EXPECT_EQ(PatternRefusal(c.pattern).has_value(), c.refused);
  }
  // The length bound is tested on its own: kMaxPatternLength plain letters pass and one more is
  // refused, so the limit is inclusive.
  EXPECT_TRUE(PatternRefusal(std::u16string(kMaxPatternLength + 1, u'a').c_str()));
  EXPECT_FALSE(PatternRefusal(std::u16string(kMaxPatternLength, u'a').c_str()));
}

}  // namespace
