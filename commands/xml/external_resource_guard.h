// Keeps a document from reaching other files: an external DTD or external
// entity it names is refused (the load reports it), while the schemas it names
// for validation load as usual.
#pragma once

#include <xercesc/dom/DOMLSResourceResolver.hpp>

class ExternalResourceGuard : public xercesc::DOMLSResourceResolver {
 public:
  xercesc::DOMLSInput* resolveResource(const XMLCh* resourceType, const XMLCh* namespaceUri, const XMLCh* publicId,
                                       const XMLCh* systemId, const XMLCh* baseURI) override;
};
