/*
 * Called by the parser for each external reference a document makes. It maps the reference into
 * the document's folder tree, prescans schema files against the size bounds, and returns an input
 * over the local file.
 */
#include "external_resource_guard.h"

#include <memory>
#include <optional>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/RuntimeException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "local_reference.h"
#include "xml_transcode.h"

using namespace xercesc;

DOMLSInput* ExternalResourceGuard::resolveResource(const XMLCh* resourceType, const XMLCh*, const XMLCh*, const XMLCh* systemId,
                                                   const XMLCh* baseURI) {
  // The system id is resolved against the referring base URI and the root; no path means the
  // reference leaves the allowed tree.
  std::optional<std::string> path =
      ResolveLocalReference(root, TranscodeToString(baseURI), TranscodeToString(systemId));
  // The scanner turns this into a fatal error report naming the reference.
  if (!path) ThrowXML1(RuntimeException, XMLExcepts::Gen_CouldNotOpenExtEntity, systemId ? systemId : u"");
  if (XMLString::equals(resourceType, XMLUni::fgDOMXMLSchemaType)) {
    // One refused schema refuses every later schema reference of the same document without another
    // prescan. Sizes add up across its schemas until SetRoot clears them.
    if (!refusal) refusal = PrescanSchema(*path, schemaSizes);
    if (refusal) ThrowXML1(RuntimeException, XMLExcepts::Gen_CouldNotOpenExtEntity, systemId ? systemId : u"");
  }
  TranscodedName native(path->c_str());
  // The wrapper adopts the source once it exists.
  std::unique_ptr<LocalFileInputSource> source(new LocalFileInputSource(native.Text()));
  DOMLSInput* input = new Wrapper4InputSource(source.get());
  source.release();
  return input;
}
