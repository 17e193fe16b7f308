// Large .x texts in the form the 3DS converter writes (one Frame per object
// with its matrix and Mesh: positions, triangles, one material list, one
// normal per face corner, one mapping pair per vertex), made from grids so
// that their size is chosen freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XGridObject {
  const char* name;
  uint32_t columns, rows;  // quads, two faces each
  // A flat grid has one normal for all faces, so its corners share
  // vertices; a bumpy one has a normal of its own per face.
  bool bumpy;
};

// The whole text of a scene of these objects and one material.
std::string XGridSceneText(const std::vector<XGridObject>& objects);
