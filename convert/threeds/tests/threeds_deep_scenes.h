// Scenes whose keyframer asks more of the frame tree than the .x text holds,
// built in code: the tests' and the fuzz seeds' chains.
#pragma once

#include <cstdint>
#include <string>

#include <threeds_chunk_builder.h>

namespace fixture {

// "o" and the number; built by appending, as GCC 12 warns wrongly of the
// concatenation in optimised builds.
inline std::string ObjectName(int number) {
  std::string name = "o";
  name += std::to_string(number);
  return name;
}

// objectCount objects o0, o1, ..., each the child of the one before and
// standing at x = its number (its local axes moved there); the last holds
// two faces on two materials, so that its mesh opens Frames of its own.
inline Bytes ChainScene(int objectCount) {
  Chunk editor(0x3D3D), keyframer(0xB000);
  for (int i = 0; i < objectCount; ++i) {
    const std::string name = ObjectName(i);
    const float x = static_cast<float>(i);
    Chunk faces = Faces({{0, 1, 2}, {0, 2, 3}});
    if (i + 1 == objectCount) {
      faces.Add(Chunk(0x4130).Text("A").Word(1).Word(0)).Add(Chunk(0x4130).Text("B").Word(1).Word(1));
    }
    editor.Add(Object(name, {TriMesh({Vertices({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}), faces,
                                       LocalAxes({1, 0, 0, 0, 1, 0, 0, 0, 1, x, 0, 0})})}));
    keyframer.Add(ObjectNode({NodeHeader(name, i == 0 ? 0xFFFF : static_cast<uint16_t>(i - 1))}));
  }
  return Scene({editor, keyframer});
}

}  // namespace fixture
