// What a document may pull in besides itself: its DTD, external entities and
// schemas, each only as a regular file in the document's own folder tree.
// Nothing else is opened, so a load never reaches a network or a device.
#pragma once

#include <optional>
#include <string>

#include <xercesc/dom/DOMLSResourceResolver.hpp>

#include "local_reference.h"
#include "schema_prescan.h"

class ExternalResourceGuard : public xercesc::DOMLSResourceResolver {
 public:
  // The folder tree of the document about to be parsed; forgets what the
  // schemas of the last one held.
  void SetRoot(ReferenceRoot folderTree) {
    root = std::move(folderTree);
    schemaSizes.Clear();
    refusal.reset();
  }
  // Why a schema file was refused before the library read it.
  const std::optional<std::string>& Refusal() const { return refusal; }

  // An input over the allowed file; a refused reference, or a schema file past
  // the bounds on its size, ends the parse with a report that names it.
  xercesc::DOMLSInput* resolveResource(const XMLCh* resourceType, const XMLCh* namespaceUri, const XMLCh* publicId,
                                       const XMLCh* systemId, const XMLCh* baseURI) override;

 private:
  ReferenceRoot root;
  SchemaSizes schemaSizes;
  std::optional<std::string> refusal;
};
