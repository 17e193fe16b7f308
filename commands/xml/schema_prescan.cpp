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

std::string TooManyParticles() {
  return "A schema content model holds more than " + std::to_string(kMaxContentParticles) + " particles";
}

// One walk over the names, each definition and each use looked at once, so
// that many definitions of one name cost no more than as many of different
// names. A name whose definitions use it again, directly or round a circle
// (the library reports the circle), adds nothing where it is still open.
}  // namespace

std::optional<std::string> ContentModelRefusal(const std::vector<SchemaDefinition>& definitions) {
  constexpr size_t kNone = SIZE_MAX;
  std::map<Key, size_t> nameOf;
  std::vector<std::vector<size_t>> definitionsOf;  // by name
  for (size_t i = 0; i < definitions.size(); ++i) {
    if (definitions[i].key.second.empty()) continue;
    auto [at, added] = nameOf.try_emplace(definitions[i].key, definitionsOf.size());
    if (added) definitionsOf.emplace_back();
    definitionsOf[at->second].push_back(i);
  }
  // Every use resolved to its name once.
  std::vector<std::vector<size_t>> usedName(definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i)
    for (const auto& use : definitions[i].uses) {
      auto found = nameOf.find(use.first);
      usedName[i].push_back(found == nameOf.end() ? kNone : found->second);
    }

  std::vector<uint64_t> size(definitionsOf.size(), 0);
  std::vector<uint8_t> state(definitionsOf.size(), 0);  // 0 new, 1 open, 2 done
  // What a definition adds up to once the names it uses are done or open.
  auto sizeOf = [&](size_t i) {
    uint64_t total = definitions[i].own;
    for (size_t u = 0; u < definitions[i].uses.size(); ++u)
      if (size_t name = usedName[i][u]; name != kNone && state[name] == 2)
        total = Plus(total, Times(definitions[i].uses[u].second, size[name]));
    return total;
  };
  struct Frame {
    size_t name;
    size_t definition;  // position in definitionsOf[name]
    size_t use;         // next use of that definition to resolve
  };
  std::vector<Frame> stack;
  for (size_t start = 0; start < definitionsOf.size(); ++start) {
    if (state[start] != 0) continue;
    state[start] = 1;
    stack.push_back({start, 0, 0});
    while (!stack.empty()) {
      Frame& top = stack.back();
      const std::vector<size_t>& ofName = definitionsOf[top.name];
      if (top.definition == ofName.size()) {
        uint64_t largest = 0;
        for (size_t i : ofName) largest = std::max(largest, sizeOf(i));
        size[top.name] = largest;
        state[top.name] = 2;
        stack.pop_back();
        continue;
      }
      const size_t at = ofName[top.definition];
      if (top.use == usedName[at].size()) {
        ++top.definition;
        top.use = 0;
        continue;
      }
      const size_t name = usedName[at][top.use++];
      if (name != kNone && state[name] == 0) {
        state[name] = 1;
        stack.push_back({name, 0, 0});  // top is not used after this
      }
    }
  }
  for (size_t name = 0; name < size.size(); ++name)
    if (size[name] > kMaxContentParticles) return TooManyParticles();
  for (size_t i = 0; i < definitions.size(); ++i)
    if (definitions[i].key.second.empty() && sizeOf(i) > kMaxContentParticles) return TooManyParticles();
  return std::nullopt;
}

namespace {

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

  void startElement(const XMLElementDecl& decl, const unsigned int urlId, const XMLCh* const prefix,
                    const RefVectorOf<XMLAttr>& attrs, const XMLSize_t attrCount, const bool isEmpty,
                    const bool) override {
    Open(decl, urlId, prefix, attrs, attrCount);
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
    uint64_t enumerations = 0;  // enumeration values it holds (a restriction's)
  };

  void Open(const XMLElementDecl& decl, unsigned int urlId, const XMLCh* prefix, const RefVectorOf<XMLAttr>& attrs,
            XMLSize_t count) {
    if (refusal) return;
    if (!CountNames(decl, urlId, prefix, attrs, count)) {
      refusal = NameFloodGuard::Reason();
      return;
    }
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
    OpenElement entry{false, outer, 0};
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
    } else if (name == "enumeration" && !open.empty()) {
      // The library tests a value against its type's values one by one.
      if (++open.back().enumerations > kMaxEnumerationValues)
        refusal = "A schema type has more than " + std::to_string(kMaxEnumerationValues) + " enumeration values";
    } else if (name == "pattern") {
      if (auto why = PatternRefusal(attr(u"value"))) refusal = *why;
    }
    open.push_back(entry);
  }

  bool CountNames(const XMLElementDecl& decl, unsigned int urlId, const XMLCh* prefix,
                  const RefVectorOf<XMLAttr>& attrs, XMLSize_t count) {
    NameFloodGuard& names = known.names;
    auto view = [](const XMLCh* text) { return text ? std::u16string_view(text) : std::u16string_view(); };
    if (!names.AddElement(view(prefix), view(decl.getBaseName()), urlId) ||
        !names.AddPooledName(view(getScanner().getURIText(urlId))))
      return false;
    const bool declaresElement = XMLString::equals(getScanner().getURIText(urlId), SchemaNamespace()) &&
                                 XMLString::equals(decl.getBaseName(), u"element");
    for (XMLSize_t i = 0; i < count; ++i) {
      const XMLAttr* attribute = attrs.elementAt(i);
      if (!names.AddAttribute(view(attribute->getQName())) ||
          !names.AddPooledName(view(getScanner().getURIText(attribute->getURIId()))))
        return false;
      if (declaresElement && XMLString::equals(attribute->getName(), u"name") &&
          !names.AddSchemaElement(view(attribute->getValue())))
        return false;
    }
    return true;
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
  // A content model past its bound is the plainer reason where a flood of
  // names stopped the scan inside it.
  if (sizes.names.Refused())
    if (auto models = ContentModelRefusal(sizes.definitions)) return models;
  if (scanner.refusal) return scanner.refusal;
  return ContentModelRefusal(sizes.definitions);
}
