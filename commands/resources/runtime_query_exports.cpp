// Image and matrix size queries: each hands the runtime function's answer
// back unchanged.
#include <cstdint>

#include <host/core_data.h>
#include <host/export.h>
#include <host/lazy_host_function.h>

#include "runtime_libraries.h"

ORVEK_EXPORT int32_t GetImageWidth(int32_t image);
ORVEK_EXPORT int32_t GetImageHeight(int32_t image);
ORVEK_EXPORT int32_t GetMatrixDepth(int32_t matrix);
ORVEK_EXPORT int32_t GetMatrixWidth(int32_t matrix);
ORVEK_EXPORT int32_t GetMatrixColumns(int32_t matrix);
ORVEK_EXPORT int32_t GetMatrixRows(int32_t matrix);

namespace {

using SizeQuery = LazyHostFunction<int32_t(int32_t)>;

// Image queries take their module from the core data block's image field, so they bind from
// whichever block the plug-in holds at their first call. Matrix queries use the plug-in's own
// MatrixLibrary and need no block.
SizeQuery g_imageWidth(HostModuleSource::FromCoreField(core_data::kImageModule), "?GetWidth@@YAHH@Z");
SizeQuery g_imageHeight(HostModuleSource::FromCoreField(core_data::kImageModule), "?GetHeight@@YAHH@Z");
SizeQuery g_matrixDepth(HostModuleSource::FromLibrary(MatrixLibrary), "?GetDepth@@YAHH@Z");
// Shares its export name with g_imageWidth; each binding looks that name up once, in its own
// module.
SizeQuery g_matrixWidth(HostModuleSource::FromLibrary(MatrixLibrary), "?GetWidth@@YAHH@Z");
SizeQuery g_matrixXSegments(HostModuleSource::FromLibrary(MatrixLibrary), "?GetXSegments@@YAHH@Z");
SizeQuery g_matrixZSegments(HostModuleSource::FromLibrary(MatrixLibrary), "?GetZSegments@@YAHH@Z");

}  // namespace

// Each forwarder passes its number on unchanged, negative ones included, and hands back the answer
// unchanged; binding happens on a query's first call.
int32_t GetImageWidth(int32_t image) { return g_imageWidth(image); }
int32_t GetImageHeight(int32_t image) { return g_imageHeight(image); }
int32_t GetMatrixDepth(int32_t matrix) { return g_matrixDepth(matrix); }
int32_t GetMatrixWidth(int32_t matrix) { return g_matrixWidth(matrix); }
// Columns and rows are the matrix's X and Z segment counts.
int32_t GetMatrixColumns(int32_t matrix) { return g_matrixXSegments(matrix); }
int32_t GetMatrixRows(int32_t matrix) { return g_matrixZSegments(matrix); }
