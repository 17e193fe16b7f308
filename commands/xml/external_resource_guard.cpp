#include "external_resource_guard.h"

#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

DOMLSInput* ExternalResourceGuard::resolveResource(const XMLCh* resourceType, const XMLCh*, const XMLCh*,
                                                   const XMLCh* systemId, const XMLCh*) {
  // Null lets the library resolve the schema itself.
  if (resourceType && XMLString::equals(resourceType, XMLUni::fgDOMXMLSchemaType)) return nullptr;
  // The scanner turns this into a fatal error report, so the load is rejected
  // with the name of what was refused.
  ThrowXML1(RuntimeException, XMLExcepts::Gen_CouldNotOpenExtEntity, systemId);
}
