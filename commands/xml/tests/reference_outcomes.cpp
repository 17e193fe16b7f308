/*
 * Builds a folder tree under base whose name is not ASCII, writes small files inside it, below it,
 * beside it and outside it, and checks where ResolveLocalReference leads for each kind of
 * reference. Each resolved file is compared by its bytes, so the checks hold whatever spelling the
 * system gives a path. References that must be refused go through CountedOpen, which counts each
 * open, so a refusal is shown to come from the reference's text alone. The results return as
 * OutcomeChecks.
 */
#include "reference_outcomes.h"

#include <utility>
#include <vector>

#include "local_reference.h"

namespace {

using outcome::Holds;
using outcome::Join;
using outcome::Read;
using outcome::Same;
using outcome::Write;

// A global shared by CountedOpen and the loops below, so each refused case resets it first and
// reads it right after its single resolution.
int g_opens = 0;

// Passed to ResolveLocalReference as its opener: it counts the call and forwards it to
// OpenReferenceForReading, so any nonzero g_opens shows the file system was asked.
HANDLE CountedOpen(const char* path) {
  ++g_opens;
  return OpenReferenceForReading(path);
}

// The file a reference resolved to, by its bytes: names differ by system.
std::string Resolved(const ReferenceRoot& root, const std::string& base, const std::string& reference) {
  std::optional<std::string> path = ResolveLocalReference(root, base, reference);
  // A refusal maps to "(refused)", which no written file holds, so Same tells a refusal apart from
  // any resolved content.
  return path ? Read(*path) : "(refused)";
}

}  // namespace

OutcomeChecks CheckReferenceOutcomes(const std::string& base) {
  OutcomeChecks checks;
  // sub lets a reference start below the document and climb back up into the tree.
  std::string tree = Join(base, "Caf\xE9");
  std::string sub = Join(tree, "sub");
  CreateDirectoryA(tree.c_str(), nullptr);
  CreateDirectoryA(sub.c_str(), nullptr);
  std::string document = Join(tree, "doc.xml");
  Write(document, "<a/>");
  Write(Join(tree, "beside.dtd"), "beside");
  Write(Join(sub, "below.dtd"), "below");
  // outside.dtd lies in base, one level above the tree: the target of the upward escapes below.
  Write(Join(base, "outside.dtd"), "outside");

  // Both the name as written and the on-disk form must be non-empty for the tree to count as
  // found.
  ReferenceRoot root = DocumentFolderTree(document);
  checks.push_back(Holds("references, a folder named in the code page: its tree is found",
                         !root.named.empty() && !root.onDisk.empty()));
  // An empty base resolves against the tree itself; the next two use the document and a file in
  // sub as base.
  checks.push_back(Same("references, beside the document", Resolved(root, "", "beside.dtd"), "beside"));
  checks.push_back(Same("references, below it", Resolved(root, document, "sub\\below.dtd"), "below"));
  checks.push_back(Same("references, up from below", Resolved(root, Join(sub, "below.dtd"), "../beside.dtd"), "beside"));
  // file:///C:/x on Windows, file:///tmp/x here.
  std::string url = root.onDisk + "/beside.dtd";
  // Backslashes become slashes before the scheme is chosen, so the URL form also holds for a drive
  // path.
  for (char& c : url)
    if (c == '\\') c = '/';
  url = (url.front() == '/' ? "file://" : "file:///") + url;
  checks.push_back(Same("references, a file URL inside", Resolved(root, "", url), "beside"));
  // An absolute path is refused even when it points into the tree.
  checks.push_back(Same("references, an absolute path", Resolved(root, "", Join(tree, "beside.dtd")), "(refused)"));

  // Refused by their text alone: nothing outside the tree and no device is
  // ever opened. The sibling's name starts with the tree's.
  std::string sibling = Join(base, "Caf\xE9" "2");
  CreateDirectoryA(sibling.c_str(), nullptr);
  Write(Join(sibling, "near.dtd"), "near");
  // Cuts "/beside.dtd" off the tree's URL and appends "2/near.dtd", giving a URL into the sibling
  // whose text starts exactly like the tree's URL.
  std::string siblingUrl = url.substr(0, url.size() - std::string("/beside.dtd").size()) + "2/near.dtd";
  // Device names bare, with an extension, inside a subfolder, with a blank before the extension
  // and in other letter case.
  const char* devices[] = {"CON", "NUL", "COM1", "aux.dtd", "sub/nul.txt", "lpt1.ent", "con .dtd", "Prn", "CONOUT$"};
  std::vector<std::pair<std::string, std::string>> neverOpened = {
      {"out of the tree", "../outside.dtd"},
      {"out of the tree from below", "../../outside.dtd"},
      {"a sibling folder whose name starts with the tree's", "../Caf\xE9" "2/near.dtd"},
      {"a file URL into that sibling", siblingUrl},
  };
  for (const char* device : devices) neverOpened.emplace_back(std::string("the device ") + device, device);
  for (const auto& [label, reference] : neverOpened) {
    g_opens = 0;
    // Only the climb from below resolves from a file in sub, so "../../" reaches base; every other
    // case resolves from the document.
    bool refused = !ResolveLocalReference(root, label == "out of the tree from below" ? Join(sub, "below.dtd") : document,
                                          reference, CountedOpen);
    checks.push_back({"references, " + label + ": refused and never opened", refused && g_opens == 0,
                      "refused " + std::to_string(refused) + ", opens " + std::to_string(g_opens)});
  }

  // Network paths in slash, backslash, file-URL and percent-encoded forms.
  const char* hosts[] = {"\\\\host\\share\\x.dtd", "//host/share/x.dtd",          "file://host/share/x.dtd",
                         "file:////host/share/x.dtd", "file:\\\\host\\share\\x.dtd", "file:///%5C%5Chost/x.dtd"};
  for (const char* reference : hosts) {
    g_opens = 0;
    bool refused = !ResolveLocalReference(root, document, reference, CountedOpen);
    checks.push_back(Holds(std::string("references, ") + reference + ": refused before the file system is asked",
                           refused && g_opens == 0));
  }
  return checks;
}
