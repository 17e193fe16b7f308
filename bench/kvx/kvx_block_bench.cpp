// Writing and reading KVX blocks of a model with many frames and meshes: the
// writer counts, then fills one buffer of exactly that size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <convert/kvx_reader.h>
#include <convert/kvx_writer.h>

namespace {

// A chain of frames, each with a mesh of `vertices` 32-byte vertices and
// indices, as an MDL model of that many bones would carry.
std::unique_ptr<KvxObject> MakeModel(int frames, int vertices) {
  auto object = std::make_unique<KvxObject>();
  KvxFrame** link = &object->rootFrame;
  for (int i = 0; i < frames; ++i) {
    *link = new KvxFrame;
    KvxMesh* mesh = (*link)->mesh = new KvxMesh;
    mesh->fvf = 0x112;
    mesh->vertexSize = 32;
    mesh->vertexCount = vertices;
    mesh->vertices = new unsigned char[static_cast<size_t>(vertices) * 32]();
    mesh->indexCount = static_cast<uint32_t>(vertices);
    mesh->indices = new uint16_t[vertices]();
    link = &(*link)->child;
  }
  return object;
}

void BM_BuildKvxBlock(benchmark::State& state) {
  auto model = MakeModel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  uint32_t size = 0;
  for (auto _ : state) {
    unsigned char* block = nullptr;
    if (!BuildKvxBlock(model.get(), &block, &size)) state.SkipWithError("not written");
    benchmark::DoNotOptimize(block);
    FreeKvxBlock(block);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_BuildKvxBlock)->Args({100, 1000})->Args({800, 100})->Args({10, 60000});

void BM_ParseKvxBlock(benchmark::State& state) {
  auto model = MakeModel(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  unsigned char* block = nullptr;
  uint32_t size = 0;
  if (!BuildKvxBlock(model.get(), &block, &size)) {
    state.SkipWithError("not written");
    return;
  }
  for (auto _ : state) {
    KvxObject* object = nullptr;
    if (!ParseKvxBlock(block, size, &object)) state.SkipWithError("not read");
    delete object;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  FreeKvxBlock(block);
}
BENCHMARK(BM_ParseKvxBlock)->Args({100, 1000})->Args({800, 100});

}  // namespace

BENCHMARK_MAIN();
