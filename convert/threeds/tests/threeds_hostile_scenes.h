// Scenes made to cost the reader more than their size: keyframer node
// chunks with nothing in them, and parent links that go round a loop.
#pragma once

#include <cstdint>
#include <string>

#include <threeds_chunk_builder.h>

namespace fixture {

// count object-node chunks of six bytes each, nothing in them.
inline Bytes EmptyNodeFlood(uint32_t count) {
  Chunk keyframer(0xB000);
  const Bytes empty = Chunk(0xB002).Encode();
  Bytes nodes;
  nodes.reserve(static_cast<size_t>(count) * empty.size());
  for (uint32_t i = 0; i < count; ++i) nodes.insert(nodes.end(), empty.begin(), empty.end());
  keyframer.Raw(nodes);
  return Scene({keyframer});
}

// objects editor objects, each under one of two dummies (node ids 0 and 1);
// with loop the dummies are each other's parent, else neither has one. Then
// emptyNodes object-node chunks with nothing in them, or with only an
// instance name, which keeps them out of the animation set.
inline Bytes ParentLoopScene(int objects, uint32_t emptyNodes, bool loop, bool instances = false) {
  Chunk editor(0x3D3D);
  Chunk keyframer(0xB000);
  auto node = [](const std::string& name, uint16_t parent, uint16_t id) {
    return ObjectNode({NodeHeader(name, parent), Chunk(0xB030).Word(id)});
  };
  keyframer.Add(node("$$$DUMMY", loop ? 1 : 0xFFFF, 0));
  keyframer.Add(node("$$$DUMMY", loop ? 0 : 0xFFFF, 1));
  for (int i = 0; i < objects; ++i) {
    const std::string name = "o" + std::to_string(i);
    editor.Add(Object(name, {}));
    keyframer.Add(node(name, static_cast<uint16_t>(i % 2), static_cast<uint16_t>(2 + i)));
  }
  const Bytes empty = (instances ? ObjectNode({Chunk(0xB011).Text("")}) : Chunk(0xB002)).Encode();
  Bytes nodes;
  nodes.reserve(static_cast<size_t>(emptyNodes) * empty.size());
  for (uint32_t i = 0; i < emptyNodes; ++i) nodes.insert(nodes.end(), empty.begin(), empty.end());
  keyframer.Raw(nodes);
  return Scene({editor, keyframer});
}

}  // namespace fixture
