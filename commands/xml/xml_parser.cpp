/*
 * Ties the library's lifetime to one object and guards each load: the constructor initialises the
 * library and fetches a Load/Save DOM implementation, Load turns every exception into a fixed
 * message and no document, and the destructor terminates the library.
 */
#include "xml_parser.h"

#include <new>
#include <stdexcept>

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

XMLParser::XMLParser() {
  // Default locale, with the library's own defaults for the remaining settings.
  XMLPlatformUtils::Initialize(XMLUni::fgXercescDefaultLocale, nullptr, nullptr, nullptr);
  static const XMLCh kLoadSave[] = u"LS";
  domImplementation = DOMImplementationRegistry::getDOMImplementation(kLoadSave);
  if (!domImplementation) {
    // Without it no document could be built; the owner treats this as no parser.
    XMLPlatformUtils::Terminate();
    // A constructor that throws gets no destructor run, so Initialize is balanced here.
    throw std::runtime_error("no DOM implementation");
  }
}

XMLParser::~XMLParser() { XMLPlatformUtils::Terminate(); }

std::unique_ptr<XMLDocument> XMLParser::Load(const char* path, bool ignoreWhitespaces) {
  // Cleared first: LoadDocument refuses a document once HasError is set, so a report left from an
  // earlier load would fail this one.
  errorHandler.Reset();
  try {
    return LoadDocument(domImplementation, path, ignoreWhitespaces, &errorHandler);
  } catch (const DOMException&) {
    errorHandler.RecordFixed("DOM error during parsing");
  } catch (const XMLException&) {
    errorHandler.RecordFixed("XML error during parsing");
  } catch (...) {
    // The library's out-of-memory exception and std::bad_alloc land here.
    errorHandler.RecordFixed("Unexpected error during parsing");
  }
  return nullptr;
}
