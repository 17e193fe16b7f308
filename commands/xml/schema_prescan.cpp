#include "schema_prescan.h"

#include <algorithm>
#include <map>
#include <vector>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "grammar_bounds.h"
#include "pattern_check.h"
#include "xml_transcode.h"

using namespace xercesc;

namespace {

// Counts past the bound saturate just above it.
constexpr uint64_t kPast = kMaxContentParticles + 1;
uint64_t Times(uint64_t a, uint64_t b) { return (a != 0 && b > kPast / a) ? kPast : std::min(kPast, a * b); }
uint64_t Plus(uint64_t a, uint64_t b) { return std::min(kPast, a + b); }

// minOccurs or maxOccurs as a count; "unbounded" and absent give fallback.
uint64_t Occurs(const XMLCh* text, uint64_t fallback) {
  if (!text || !*text) return fallback;
  uint64_t value = 0;
  for (const XMLCh* p = text; *p; ++p) {
    if (*p < u'0' || *p > u'9') return fallback;
    value = std::min(kPast, value * 10 + static_cast<uint64_t>(*p - u'0'));
  }
  return value;
}

// The local part of a qualified name.
std::string LocalPart(const XMLCh* qname) {
  std::string name = TranscodeToString(qname);
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

using Key = SchemaDefinition::Key;

// The written-out size of every definition, references resolved by kind and
// local name (to the largest of that name); none when one is past the bound.
std::optional<std::string> CheckSizes(const std::vector<SchemaDefinition>& definitions) {
  std::map<Key, std::vector<size_t>> byKey;
  for (size_t i = 0; i < definitions.size(); ++i)
    if (!definitions[i].key.second.empty()) byKey[definitions[i].key].push_back(i);
  // Depth-first over the uses, with a stack of its own; a definition that
  // uses itself (the library reports the circle) adds nothing the second time.
  std::vector<uint64_t> size(definitions.size(), 0);
  std::vector<uint8_t> state(definitions.size(), 0);  // 0 new, 1 open, 2 done
  for (size_t start = 0; start < definitions.size(); ++start) {
    if (state[start] == 2) continue;
    std::vector<std::pair<size_t, size_t>> stack{{start, 0}};  // definition, next use
    state[start] = 1;
    while (!stack.empty()) {
      const size_t at = stack.back().first;
      size_t& next = stack.back().second;
      const SchemaDefinition& d = definitions[at];
      if (next < d.uses.size()) {
        auto found = byKey.find(d.uses[next].first);
        size_t unvisited = definitions.size();
        if (found != byKey.end())
          for (size_t i : found->second)
            if (state[i] == 0) unvisited = i;
        if (unvisited < definitions.size()) {
          state[unvisited] = 1;
          stack.emplace_back(unvisited, 0);
        } else {
          ++next;
        }
        continue;
      }
      uint64_t total = d.own;
      for (const auto& [key, times] : d.uses) {
        uint64_t used = 0;
        if (auto found = byKey.find(key); found != byKey.end())
          for (size_t i : found->second)
            if (state[i] == 2) used = std::max(used, size[i]);
        total = Plus(total, Times(times, used));
      }
      size[at] = total;
      state[at] = 2;
      stack.pop_back();
    }
  }
  for (uint64_t s : size)
    if (s > kMaxContentParticles)
      return "A schema content model holds more than " + std::to_string(kMaxContentParticles) + " particles";
  return std::nullopt;
}

class SchemaScanner : public SAXParser {
 public:
  explicit SchemaScanner(SchemaSizes& known) : known(known) {
    setDoNamespaces(true);
    setValidationScheme(Val_Never);
    setDoSchema(false);
    setLoadExternalDTD(false);
    // A DOCTYPE is a fatal error here, before its content models are built.
    const_cast<XMLScanner&>(getScanner()).setDisallowDTD(true);
    // Without handlers the scanner would report neither elements nor errors
    // to this class.
    setDocumentHandler(&unused);
    setErrorHandler(&unused);
  }

  std::optional<std::string> refusal;

  void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const,
                    const RefVectorOf<XMLAttr>& attrs, const XMLSize_t attrCount, const bool isEmpty,
                    const bool) override {
    Open(decl, urlId, attrs, attrCount);
    if (isEmpty) Close();
  }
  void endElement(const XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override { Close(); }

  void error(const unsigned int, const XMLCh* const, const XMLErrorReporter::ErrTypes errType,
             const XMLCh* const errorText, const XMLCh* const, const XMLCh* const, const XMLFileLoc,
             const XMLFileLoc) override {
    if (errType == XMLErrorReporter::ErrType_Warning || refusal) return;
    refusal = "A schema file is not well-formed XML without a document type declaration: " +
              TranscodeToString(errorText);
  }

 private:
  struct OpenElement {
    bool definition;  // opened a definition
    uint64_t times;   // how many times what it holds is written out
  };

  void Open(const XMLElementDecl& decl, unsigned int urlId, const RefVectorOf<XMLAttr>& attrs, XMLSize_t count) {
    if (refusal) return;
    if (open.size() >= kMaxSchemaNesting) {
      refusal = "A schema file nests elements deeper than " + std::to_string(kMaxSchemaNesting) + " levels";
      return;
    }
    const bool inSchema = XMLString::equals(getScanner().getURIText(urlId), SchemaNamespace());
    const std::string name = inSchema ? TranscodeToString(decl.getBaseName()) : std::string();
    auto attr = [&](const char16_t* wanted) -> const XMLCh* {
      for (XMLSize_t i = 0; i < count; ++i)
        if (XMLString::equals(attrs.elementAt(i)->getName(), wanted)) return attrs.elementAt(i)->getValue();
      return nullptr;
    };
    const uint64_t outer = open.empty() ? 1 : open.back().times;
    OpenElement entry{false, outer};
    if (name == "complexType" || (name == "group" && attr(u"name"))) {
      const XMLCh* defined = attr(u"name");
      known.definitions.push_back(
          SchemaDefinition{{name == "group" ? "group" : "type", defined ? LocalPart(defined) : ""}, 0, {}});
      current.push_back(known.definitions.size() - 1);
      entry.definition = true;
      entry.times = 1;
    } else if (name == "element" || name == "any" || name == "sequence" || name == "choice" || name == "all" ||
               name == "group") {
      const uint64_t min = Occurs(attr(u"minOccurs"), 1);
      const uint64_t max = Occurs(attr(u"maxOccurs"), std::max<uint64_t>(min, 1));
      entry.times = Times(outer, std::max({min, max, uint64_t{1}}));
      if (!current.empty()) {
        SchemaDefinition& d = known.definitions[current.back()];
        if (name == "group") {
          if (const XMLCh* ref = attr(u"ref")) d.uses.emplace_back(Key{"group", LocalPart(ref)}, entry.times);
        } else {
          d.own = Plus(d.own, entry.times);
        }
      }
      // A local element's own type is a model of its own.
      if (name == "element") entry.times = 1;
    } else if (name == "extension" && !current.empty()) {
      if (const XMLCh* base = attr(u"base"))
        known.definitions[current.back()].uses.emplace_back(Key{"type", LocalPart(base)}, 1);
    } else if (name == "pattern") {
      if (auto why = PatternRefusal(attr(u"value"))) refusal = *why;
    }
    open.push_back(entry);
  }

  void Close() {
    if (open.empty()) return;
    if (open.back().definition && !current.empty()) current.pop_back();
    open.pop_back();
  }

  static const XMLCh* SchemaNamespace() { return u"http://www.w3.org/2001/XMLSchema"; }

  HandlerBase unused;
  SchemaSizes& known;
  std::vector<OpenElement> open;
  std::vector<size_t> current;  // the open definitions, as indexes into known
};

}  // namespace

std::optional<std::string> PrescanSchema(const std::string& path, SchemaSizes& sizes) {
  if (++sizes.files > kMaxSchemaFiles)
    return "A document reads more than " + std::to_string(kMaxSchemaFiles) + " schema files";
  SchemaScanner scanner(sizes);
  TranscodedName native(path.c_str());
  LocalFileInputSource input(native.Text());
  XMLPScanToken token;
  try {
    bool more = scanner.parseFirst(input, token);
    while (more && !scanner.refusal) more = scanner.parseNext(token);
    scanner.parseReset(token);
  } catch (...) {
    // What stops this scan without a refusal the library reports again
    // when it reads the file.
  }
  if (scanner.refusal) return scanner.refusal;
  return CheckSizes(sizes.definitions);
}
