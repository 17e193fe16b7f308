// Which texture names may become files in the data folder.
#pragma once

// Whether a stored texture name stays inside the data folder as a file name:
// not empty, no drive colon, no ".." component, not an absolute path.
bool IsSafeMdlTextureName(const char* name);

// The file a texture is saved as: the data folder and the stored name.
// False (nothing is written) when the name would leave the data folder, the
// folder is empty or the bare root, or the two do not fit a path of 260
// characters.
bool MdlTextureFilePath(const char* dataFolder, const char* name, char (&path)[260]);
