/*
 * Extends the Xerces DOM builder by overriding its scanner callbacks: each checks a bound on the
 * document, then forwards to the base class. Per-document state is the depth of open elements, the
 * attributes declared per element, the name guard and the refusal text, all reset in
 * startDocument. startElement counts depth up and endElement counts it down. A bound that is
 * passed goes through Refuse, which stores the reason and throws a library exception from inside
 * the callback. Line and Column then tell where the scanner stood.
 */
#include "bounded_dom_builder.h"

#include <limits>

#include <xercesc/framework/XMLValidator.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>
#include <xercesc/framework/XMLNotationDecl.hpp>

#include "content_model_size.h"
#include "grammar_bounds.h"

using namespace xercesc;

namespace {

// A null name from the library becomes an empty view, so the guards never get a null pointer.
std::u16string_view View(const XMLCh* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// A position past the int32_t range is reported as INT32_MAX rather than wrapped to a negative
// number.
int32_t Clamp(XMLFileLoc value) {
  return value > static_cast<XMLFileLoc>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                             : static_cast<int32_t>(value);
}

}  // namespace

BoundedDOMBuilder::BoundedDOMBuilder(MemoryManager* manager) : DOMLSParserImpl(nullptr, manager, nullptr) {}

int32_t BoundedDOMBuilder::Line() const {
  // The locator may be absent, as before any parse, which gives 0.
  const Locator* locator = getScanner()->getLocator();
  return locator ? Clamp(locator->getLineNumber()) : 0;
}

int32_t BoundedDOMBuilder::Column() const {
  const Locator* locator = getScanner()->getLocator();
  return locator ? Clamp(locator->getColumnNumber()) : 0;
}

void BoundedDOMBuilder::startDocument() {
  // Resets run before the base handler, so a refusal or count left by an earlier document cannot
  // carry over.
  depth = 0;
  refusal.clear();
  declaredAttributes.clear();
  names.Reset();
  DOMLSParserImpl::startDocument();
}

void BoundedDOMBuilder::Refuse(std::string why) {
  // The reason is kept apart from the exception, whose code carries no text of its own, and is
  // read through Refusal once the parse has ended.
  refusal = std::move(why);
  // The scanner reports a library exception as a fatal error at the
  // current place and ends the parse.
  ThrowXMLwithMemMgr(RuntimeException, XMLExcepts::Gen_UnexpectedEOF, getMemoryManager());
}

void BoundedDOMBuilder::CheckNames(bool held) {
  if (!held) Refuse(NameFloodGuard::Reason());
}

void BoundedDOMBuilder::entityDecl(const DTDEntityDecl& entityDecl, const bool isPEDecl, const bool isIgnored) {
  // The name is counted before the base handler runs, so a refused name never reaches the
  // library's tables.
  CheckNames(names.AddDeclaredName(View(entityDecl.getName())));
  DOMLSParserImpl::entityDecl(entityDecl, isPEDecl, isIgnored);
}

void BoundedDOMBuilder::notationDecl(const XMLNotationDecl& notDecl, const bool isIgnored) {
  CheckNames(names.AddDeclaredName(View(notDecl.getName())));
  DOMLSParserImpl::notationDecl(notDecl, isIgnored);
}

void BoundedDOMBuilder::elementDecl(const DTDElementDecl& decl, const bool isIgnored) {
  CheckNames(names.AddDeclaredName(View(decl.getFullName())));
  // A particle, its repeat and its link; nested repeats of one particle
  // would make a chain without particles.
  constexpr uint64_t kMaxNodes = 4 * kMaxContentParticles;
  // The callback gets a const declaration, but the content spec must be measured and, when
  // refused, dismantled in place.
  auto& declared = const_cast<DTDElementDecl&>(decl);
  // Measuring stops once nodes pass kMaxNodes, so even a huge model costs at most about kMaxNodes
  // steps. Either count over its bound refuses the element.
  const ContentModelSize size = MeasureContentModel(declared.getContentSpec(), kMaxNodes);
  if (size.particles > kMaxContentParticles || size.nodes > kMaxNodes) {
    // Taken apart here: the grammar would free it recursively.
    DismantleContentModel(declared.getContentSpec());
    Refuse("A content model holds more than " + std::to_string(kMaxContentParticles) + " particles");
  }
  DOMLSParserImpl::elementDecl(decl, isIgnored);
}

void BoundedDOMBuilder::attDef(const DTDElementDecl& elemDecl, const DTDAttDef& attDef, const bool ignoring) {
  // Counts add up over all attDef calls for one element declaration, keyed by its address; the
  // first declaration past kMaxAttributesPerElement refuses.
  if (++declaredAttributes[&elemDecl] > kMaxAttributesPerElement)
    Refuse("An element has more than " + std::to_string(kMaxAttributesPerElement) + " attributes");
  CheckNames(names.AddAttribute(View(attDef.getFullName())));
  DOMLSParserImpl::attDef(elemDecl, attDef, ignoring);
}

void BoundedDOMBuilder::startElement(const XMLElementDecl& elemDecl, const unsigned int urlId,
                                     const XMLCh* const elemPrefix, const RefVectorOf<XMLAttr>& attrList,
                                     const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) {
  // Depth rises before the check: the document element makes it 1, and the element opening level
  // kMaxElementDepth + 1 refuses.
  if (++depth > kMaxElementDepth)
    Refuse("Elements nest deeper than " + std::to_string(kMaxElementDepth) + " levels");
  if (attrCount > kMaxAttributesPerElement)
    Refuse("An element has more than " + std::to_string(kMaxAttributesPerElement) + " attributes");
  CheckNames(names.AddElement(View(elemPrefix), View(elemDecl.getBaseName()), urlId));
  // The guard sees each attribute's qualified name and the text of its namespace URI, then the
  // element's own URI.
  for (XMLSize_t i = 0; i < attrCount; ++i) {
    const XMLAttr* attribute = attrList.elementAt(i);
    CheckNames(names.AddAttribute(View(attribute->getQName())));
    CheckNames(names.AddPooledName(View(getScanner()->getURIText(attribute->getURIId()))));
  }
  CheckNames(names.AddPooledName(View(getScanner()->getURIText(urlId))));
  // An empty element ends inside this call, through endElement.
  DOMLSParserImpl::startElement(elemDecl, urlId, elemPrefix, attrList, attrCount, isEmpty, isRoot);
}

void BoundedDOMBuilder::endElement(const XMLElementDecl& elemDecl, const unsigned int urlId, const bool isRoot,
                                   const XMLCh* const elemPrefix) {
  // This runs for empty elements too, from inside the base startElement, so depth stays balanced.
  --depth;
  DOMLSParserImpl::endElement(elemDecl, urlId, isRoot, elemPrefix);
}
