// LOAD XML's checks that need Windows' own file system: code-page names,
// letter case and links as Windows (here Wine) gives them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document_file.h"
#include "local_reference.h"
#include "reference_outcomes.h"

namespace {

using outcome::Holds;
using outcome::Join;
using outcome::Read;
using outcome::Same;
using outcome::Write;

int g_opens = 0;

HANDLE CountedOpen(const char* path) {
  ++g_opens;
  return OpenReferenceForReading(path);
}

std::string Resolved(const ReferenceRoot& root, const std::string& base, const std::string& reference) {
  std::optional<std::string> path = ResolveLocalReference(root, base, reference);
  return path ? Read(*path) : "(refused)";
}

std::string SizeText(const std::optional<uint64_t>& size) { return size ? std::to_string(*size) : "(none)"; }

// A symbolic link made by the system's own tool: Wine's CreateSymbolicLinkA
// reports success and makes nothing. relativeTarget and link are relative
// to the current folder, with "/" between names.
bool MakeLink(const std::string& relativeTarget, const std::string& link) {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
    std::string command = "Z:\\bin\\ln -s " + relativeTarget + " " + link;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return false;
    // The handle of a Unix process is signalled at once; the link shows when
    // the tool has run.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int tries = 0; tries < 3000 && !outcome::Exists(link); ++tries) Sleep(10);
  } else {
    std::string target = relativeTarget, name = link;
    for (std::string* text : {&target, &name})
      for (char& c : *text)
        if (c == '/') c = '\\';
    if (!CreateSymbolicLinkA(name.c_str(), target.c_str(), 0)) return false;
  }
  return outcome::Exists(link);
}

}  // namespace

OutcomeChecks CheckXmlWindowsOutcomes(const std::string& base) {
  OutcomeChecks checks;

  // The load's memory bound comes from the document's size, asked of the
  // file as opened: in code page 1252, 0x80 is the euro sign, 0x9F Y with
  // diaeresis, bytes the C runtime's narrow paths do not read that way.
  const std::string body(300000, 'x');
  for (const char* folderName : {"\x80uro", "\x9F", "Caf\xE9", "plain"}) {
    std::string folder = Join(base, folderName);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string document = Join(folder, "big.xml");
    Write(document, "<a>" + body + "</a>");
    checks.push_back(Same(std::string("document size, in the folder ") + outcome::Shown(folderName),
                          SizeText(RegularFileSize(document.c_str())), std::to_string(body.size() + 7)));
    checks.push_back(Same(std::string("document size, the folder ") + outcome::Shown(folderName) + " itself",
                          SizeText(RegularFileSize(folder.c_str())), "(none)"));
  }
  checks.push_back(Same("document size, the device NUL", SizeText(RegularFileSize("NUL")), "(none)"));

  // The document's folder named in other letter case ("MUSÉE" for "Musée"):
  // its own references resolve; nothing outside it, beside it or in a
  // sibling whose name starts with its own is opened.
  std::string tree = Join(base, "Mus\xE9" "e");
  std::string sibling = Join(base, "Mus\xE9" "e2");
  CreateDirectoryA(tree.c_str(), nullptr);
  CreateDirectoryA(sibling.c_str(), nullptr);
  Write(Join(tree, "doc.xml"), "<a/>");
  Write(Join(tree, "beside.dtd"), "beside");
  Write(Join(sibling, "near.dtd"), "near");
  Write(Join(base, "outside.dtd"), "outside");
  std::string otherCase = Join(Join(base, "MUS\xC9" "E"), "doc.xml");
  ReferenceRoot root = DocumentFolderTree(otherCase);
  checks.push_back(Holds("other letter case: the tree is found", !root.named.empty() && !root.onDisk.empty()));
  checks.push_back(Same("other letter case: a reference beside the document", Resolved(root, "", "beside.dtd"), "beside"));
  checks.push_back(Same("other letter case: a reference from the document", Resolved(root, otherCase, "beside.dtd"),
                        "beside"));
  std::string url = "file:///" + root.onDisk + "\\beside.dtd";
  checks.push_back(Same("other letter case: a file URL as the disk names the tree", Resolved(root, "", url), "beside"));
  const std::vector<std::pair<std::string, std::string>> neverOpened = {
      {"out of the tree", "../outside.dtd"},
      {"the sibling", "../Mus\xE9" "e2/near.dtd"},
      {"the sibling in other letter case", "../MUS\xC9" "E2/near.dtd"},
      {"a device", "aux.dtd"},
  };
  for (const auto& [label, reference] : neverOpened) {
    g_opens = 0;
    bool refused = !ResolveLocalReference(root, otherCase, reference, CountedOpen);
    checks.push_back({"other letter case: " + label + " refused and never opened", refused && g_opens == 0,
                      "refused " + std::to_string(refused) + ", opens " + std::to_string(g_opens)});
  }

  // A link inside the folder that leads out of it. The folder's name is
  // ASCII: the link is made through a command line.
  char current[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  std::string links = Join(base, "links");
  CreateDirectoryA(links.c_str(), nullptr);
  Write(Join(links, "doc.xml"), "<a/>");
  Write(Join(links, "inside.dtd"), "inside");
  std::string relative = base.size() > length ? base.substr(length + 1) + "/links" : std::string("links");
  for (char& c : relative)
    if (c == '\\') c = '/';
  const bool made = MakeLink("../outside.dtd", relative + "/out.dtd") && MakeLink("inside.dtd", relative + "/in.dtd");
  checks.push_back(Holds("links: made, and the one out reads the file outside", made && Read(Join(links, "out.dtd")) == "outside"));
  ReferenceRoot linkRoot = DocumentFolderTree(Join(links, "doc.xml"));
  checks.push_back(Same("links: one that leads out is refused", Resolved(linkRoot, "", "out.dtd"), "(refused)"));
  checks.push_back(Same("links: one that stays inside resolves", Resolved(linkRoot, "", "in.dtd"), "inside"));
  return checks;
}
