// The runtime's matrix library: which matrix numbers are in use, and each
// matrix's extent and segment counts.
#include <cstdint>

#include <host/export.h>
#include <runtime/resource_modules.h>

// These names are also exported by the image library; each is its own module, so which module the
// caller binds decides which one answers.
ORVEK_EXPORT int32_t GetExistEx(int32_t matrix);
ORVEK_EXPORT int32_t GetWidth(int32_t matrix);
ORVEK_EXPORT int32_t GetDepth(int32_t matrix);
ORVEK_EXPORT int32_t GetXSegments(int32_t matrix);
ORVEK_EXPORT int32_t GetZSegments(int32_t matrix);

using runtime::AnswerSize;
using runtime::RuntimeFunction;

// Existence is answered from the Matrix kind's numbers in use. Each of the four size queries is
// recorded under its own RuntimeFunction and returns 0 for a matrix whose size was never set.
int32_t GetExistEx(int32_t matrix) { return runtime::AnswerExists(runtime::ResourceKind::Matrix, matrix); }
int32_t GetWidth(int32_t matrix) { return AnswerSize(RuntimeFunction::MatrixWidth, matrix); }
int32_t GetDepth(int32_t matrix) { return AnswerSize(RuntimeFunction::MatrixDepth, matrix); }
int32_t GetXSegments(int32_t matrix) { return AnswerSize(RuntimeFunction::MatrixXSegments, matrix); }
int32_t GetZSegments(int32_t matrix) { return AnswerSize(RuntimeFunction::MatrixZSegments, matrix); }
