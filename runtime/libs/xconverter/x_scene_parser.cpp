// The .x text forms the 3DS converter writes: Header, Frames with their
// transform matrices, Meshes (faces, one material list, normals, texture
// coordinates), Materials with texture file names and one AnimationSet.
#include <cstring>
#include <string>

#include "x_prepared_pages.h"
#include "x_scene.h"
#include "x_text_lexer.h"

namespace {

// ParseXScene compares the text's first bytes with this and hands the lexer only the text that
// follows.
constexpr char kXTextSignature[] = "xof 0302txt 0032";
// The fewest characters each list entry takes in the text; a count that
// promises more entries than the text could hold is refused up front.
constexpr size_t kMinVectorChars = 6;     // 0;0;0;,
// A list of 1000 faces needs at least 9000 characters of remaining text.
constexpr size_t kMinFaceChars = 9;       // 3;0,0,0;,
constexpr size_t kMinIndexChars = 2;      // 0,
constexpr size_t kMinPairChars = 4;       // 0;0;,
// With 1000 bytes left, a key list may promise at most 125 keys.
constexpr size_t kMinKeyChars = 8;        // 0;3;0,0,0;;,
constexpr size_t kMinReferenceChars = 2;  // {}

// Reads one method per template, each called after its keyword has been read and each consuming
// its text up to its closing brace from the shared lexer_. A false return stops every caller up
// the chain. scene_, set by Parse, lets a Frame add Materials to the scene.
class XSceneParser {
 public:
  XSceneParser(const char* text, size_t length, std::string* error) : lexer_(text, length), error_(error) {}

  bool Parse(XSceneText* scene);

 private:
  // Only the first message is kept, with the lexer's position appended; the lexer was handed the
  // text after the signature.
  bool Fail(const std::string& what) {
    if (error_ != nullptr && error_->empty()) {
      *error_ = what + " at byte " + std::to_string(lexer_.Position());
    }
    return false;
  }
  // For the four punctuation kinds, NextIs tries the single character first. Any other kind, or a
  // failed match there, goes to ExpectToken.
  bool Expect(XTokenKind kind, const char* what) {
    const char punctuation = kind == XTokenKind::kSemicolon ? ';'
                             : kind == XTokenKind::kComma   ? ','
                             : kind == XTokenKind::kOpen    ? '{'
                             : kind == XTokenKind::kClose   ? '}'
                                                            : '\0';
    if (punctuation != '\0' && lexer_.NextIs(punctuation)) return true;
    return ExpectToken(kind, what);
  }
  // Expect's way for other tokens and for a mismatch, which takes the token
  // before it fails.
  [[gnu::noinline]] bool ExpectToken(XTokenKind kind, const char* what) {
    if (lexer_.Next().kind != kind) return Fail(std::string("expected ") + what);
    return true;
  }
  bool ExpectWord(const char* word) {
    XToken token = lexer_.Next();
    if (token.kind != XTokenKind::kWord || token.text != word) return Fail(std::string("expected ") + word);
    return true;
  }
  // The plain forms inline, all else out of the way of the lists' loops.
  bool Integer(int64_t* value) { return lexer_.NextPlainInteger(value) || IntegerWord(value); }
  bool Float(float* value) { return lexer_.NextPlainFloat(value) || FloatWord(value); }
  [[gnu::noinline]] bool IntegerWord(int64_t* value) {
    XToken token = lexer_.Next();
    if (token.kind != XTokenKind::kWord || !ParseXInteger(token.text, value)) return Fail("expected an integer");
    return true;
  }
  [[gnu::noinline]] bool FloatWord(float* value) {
    XToken token = lexer_.Next();
    if (token.kind != XTokenKind::kWord || !ParseXFloat(token.text, value)) return Fail("expected a number");
    return true;
  }
  // A count followed by ";", within what the remaining text can hold.
  bool Count(size_t minChars, uint32_t* count) {
    int64_t value;
    if (!Integer(&value) || !Expect(XTokenKind::kSemicolon, "\";\" after a count")) return false;
    // A count above Remaining() / minChars cannot fit in the text: with 60 bytes left at six per
    // vector, 11 vectors are refused. This also bounds the resize that callers make before any
    // entry is read.
    if (value < 0 || static_cast<uint64_t>(value) > lexer_.Remaining() / minChars) {
      return Fail("count " + std::to_string(value) + " larger than the text holds");
    }
    *count = static_cast<uint32_t>(value);
    return true;
  }
  // The separator behind list entry i of count: "," between, ";" after the last.
  bool ListSeparator(uint32_t i, uint32_t count) {
    // For count 3, entries 0 and 1 expect "," and entry 2 expects ";".
    return i + 1 < count ? Expect(XTokenKind::kComma, "\",\" between entries")
                         : Expect(XTokenKind::kSemicolon, "\";\" after the last entry");
  }
  // An optional name before "{".
  bool NameAndOpen(std::string* name) {
    // Without a word the name keeps its value, and the token read must be "{".
    XToken token = lexer_.Next();
    if (token.kind == XTokenKind::kWord) {
      *name = std::string(token.text);
      token = lexer_.Next();
    }
    if (token.kind != XTokenKind::kOpen) return Fail("expected \"{\"");
    return true;
  }
  // Floats separated by "," and closed by ";".
  bool FloatRow(float* values, int count) {
    // For count 4 this reads "a,b,c,d;".
    for (int i = 0; i < count; ++i) {
      if (!Float(&values[i])) return false;
      if (!Expect(i + 1 < count ? XTokenKind::kComma : XTokenKind::kSemicolon, "separator")) return false;
    }
    return true;
  }

  bool Header();
  bool Frame(std::unique_ptr<XFrameText>* frame, int depth);
  bool Matrix(D3DMATRIX* matrix);
  bool Mesh(std::unique_ptr<XMeshText>* mesh);
  bool VectorList(std::vector<D3DVECTOR>* vectors);
  bool FaceList(std::vector<XFaceText>* faces);
  bool MaterialList(XMeshText* mesh);
  bool Normals(XMeshText* mesh);
  bool TextureCoords(XMeshText* mesh);
  bool Material(XMaterialText* material);
  bool AnimationSet(XAnimationSetText* set);
  bool Animation(XAnimationText* animation);
  bool AnimationKey(XAnimationKeyText* keys);

  XTextLexer lexer_;
  std::string* error_;
  XSceneText* scene_ = nullptr;
};

bool XSceneParser::Parse(XSceneText* scene) {
  scene_ = scene;
  // Runs until the lexer reports the end. A Header may appear any number of times; an AnimationSet
  // may appear only once.
  while (true) {
    XToken token = lexer_.Next();
    if (token.kind == XTokenKind::kEnd) return true;
    if (token.kind != XTokenKind::kWord) return Fail("expected a template name");
    if (token.text == "Header") {
      if (!Header()) return false;
    } else if (token.text == "Frame") {
      std::unique_ptr<XFrameText> frame;
      // Top-level frames start at depth 1, so kXMaxFrameNesting counts them too.
      if (!Frame(&frame, 1)) return false;
      scene->frames.push_back(std::move(frame));
    } else if (token.text == "Material") {
      XMaterialText material;
      if (!Material(&material)) return false;
      scene->materials.push_back(std::move(material));
    } else if (token.text == "AnimationSet") {
      if (scene->animationSet) return Fail("a second AnimationSet");
      scene->animationSet = std::make_unique<XAnimationSetText>();
      if (!AnimationSet(scene->animationSet.get())) return false;
    } else {
      return Fail("unknown template " + std::string(token.text));
    }
  }
}

// Three integers, each closed by ";"; their values are read and dropped.
bool XSceneParser::Header() {
  int64_t value;
  if (!Expect(XTokenKind::kOpen, "\"{\"")) return false;
  for (int i = 0; i < 3; ++i) {
    if (!Integer(&value) || !Expect(XTokenKind::kSemicolon, "\";\"")) return false;
  }
  return Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::Frame(std::unique_ptr<XFrameText>* frame, int depth) {
  // Checked before anything is read, which bounds the recursion to kXMaxFrameNesting levels.
  if (depth > kXMaxFrameNesting) return Fail("frames nested too deep");
  *frame = std::make_unique<XFrameText>();
  if (!NameAndOpen(&(*frame)->name)) return false;
  while (true) {
    XToken token = lexer_.Next();
    if (token.kind == XTokenKind::kClose) return true;
    if (token.kind != XTokenKind::kWord) return Fail("expected a template in a Frame");
    if (token.text == "FrameTransformMatrix") {
      if (!Matrix(&(*frame)->matrix)) return false;
    } else if (token.text == "Mesh") {
      if ((*frame)->mesh) return Fail("a second Mesh in one Frame");
      if (!Mesh(&(*frame)->mesh)) return false;
    } else if (token.text == "Frame") {
      std::unique_ptr<XFrameText> child;
      if (!Frame(&child, depth + 1)) return false;
      (*frame)->children.push_back(std::move(child));
    } else if (token.text == "Material") {
      // The 3DS reader writes a material where its chunk stands, which can
      // be inside an object: a named material of the scene all the same.
      XMaterialText material;
      if (!Material(&material)) return false;
      scene_->materials.push_back(std::move(material));
    } else {
      return Fail("unknown template " + std::string(token.text) + " in a Frame");
    }
  }
}

bool XSceneParser::Matrix(D3DMATRIX* matrix) {
  if (!Expect(XTokenKind::kOpen, "\"{\"")) return false;
  for (int i = 0; i < 16; ++i) {
    // Sixteen floats fill the matrix row by row: entry 6 goes to m[1][2].
    if (!Float(&matrix->m[i / 4][i % 4])) return false;
    if (!Expect(i < 15 ? XTokenKind::kComma : XTokenKind::kSemicolon, "matrix separator")) return false;
  }
  // The semicolon after the last float and this one together form the ";;" that closes the matrix.
  return Expect(XTokenKind::kSemicolon, "\";;\"") && Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::VectorList(std::vector<D3DVECTOR>* vectors) {
  uint32_t count;
  if (!Count(kMinVectorChars, &count)) return false;
  // The list is sized before the loop so that each vector is filled in place; Count has already
  // bounded the size by the remaining text.
  ResizeOnPreparedPages(vectors, count);
  for (uint32_t i = 0; i < count; ++i) {
    D3DVECTOR& v = (*vectors)[i];
    if (!Float(&v.x) || !Expect(XTokenKind::kSemicolon, "\";\"") || !Float(&v.y) ||
        !Expect(XTokenKind::kSemicolon, "\";\"") || !Float(&v.z) || !Expect(XTokenKind::kSemicolon, "\";\"") ||
        !ListSeparator(i, count)) {
      return false;
    }
  }
  return true;
}

bool XSceneParser::FaceList(std::vector<XFaceText>* faces) {
  uint32_t count;
  if (!Count(kMinFaceChars, &count)) return false;
  ResizeOnPreparedPages(faces, count);
  for (uint32_t i = 0; i < count; ++i) {
    int64_t corners, a, b, c;
    // Only triangles are taken: the corner count must be 3.
    if (!Integer(&corners) || corners != 3) return Fail("a face that is not a triangle");
    if (!Expect(XTokenKind::kSemicolon, "\";\"") || !Integer(&a) || !Expect(XTokenKind::kComma, "\",\"") ||
        !Integer(&b) || !Expect(XTokenKind::kComma, "\",\"") || !Integer(&c) ||
        !Expect(XTokenKind::kSemicolon, "\";\"") || !ListSeparator(i, count)) {
      return false;
    }
    for (int64_t index : {a, b, c}) {
      // Any value that fits in 32 bits passes here; whether it names an existing vertex is checked
      // by BuildMeshPieces.
      if (index < 0 || index > 0xFFFFFFFFll) return Fail("a face index out of range");
    }
    (*faces)[i] = XFaceText{static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)};
  }
  return true;
}

bool XSceneParser::Mesh(std::unique_ptr<XMeshText>* mesh) {
  *mesh = std::make_unique<XMeshText>();
  XMeshText& m = **mesh;
  if (!NameAndOpen(&m.name) || !VectorList(&m.vertices)) return false;
  // A mesh without faces goes on with its next template or its end.
  int64_t ignored;
  // Peek leaves the token in place: an integer word after the last vertex starts the face list,
  // and anything else leaves the faces empty.
  XToken next = lexer_.Peek();
  if (next.kind == XTokenKind::kWord && ParseXInteger(next.text, &ignored) && !FaceList(&m.faces)) return false;
  bool materials = false, normals = false, coords = false;
  while (true) {
    XToken token = lexer_.Next();
    if (token.kind == XTokenKind::kClose) return true;
    if (token.kind != XTokenKind::kWord) return Fail("expected a template in a Mesh");
    // Each of the three sub-templates has its own flag, so they may come in any order but a repeat
    // fails.
    bool* seen = token.text == "MeshMaterialList" ? &materials
                 : token.text == "MeshNormals"    ? &normals
                 : token.text == "MeshTextureCoords" ? &coords
                                                     : nullptr;
    if (seen == nullptr) return Fail("unknown template " + std::string(token.text) + " in a Mesh");
    if (*seen) return Fail("a second " + std::string(token.text));
    *seen = true;
    bool ok = seen == &materials ? MaterialList(&m) : seen == &normals ? Normals(&m) : TextureCoords(&m);
    if (!ok) return false;
  }
}

bool XSceneParser::MaterialList(XMeshText* mesh) {
  uint32_t materialCount, faceCount;
  if (!Expect(XTokenKind::kOpen, "\"{\"") || !Count(kMinReferenceChars, &materialCount) ||
      !Count(kMinIndexChars, &faceCount)) {
    return false;
  }
  // Faces are read right after the vertices, so their count is already known when the list is
  // checked against it here.
  if (faceCount != mesh->faces.size()) return Fail("a material list for another number of faces");
  ResizeOnPreparedPages(&mesh->faceMaterials, faceCount);
  for (uint32_t i = 0; i < faceCount; ++i) {
    int64_t index;
    if (!Integer(&index)) return false;
    // Each face's index must fall among the references that follow: with materialCount 2, only 0
    // and 1 pass.
    if (index < 0 || index >= materialCount) return Fail("a face material outside the list");
    mesh->faceMaterials[i] = static_cast<uint32_t>(index);
    if (i + 1 < faceCount) {
      if (!Expect(XTokenKind::kComma, "\",\"")) return false;
    } else if (!Expect(XTokenKind::kSemicolon, "\";;\"") || !Expect(XTokenKind::kSemicolon, "\";;\"")) {
      return false;
    }
  }
  // Each reference is "{ Name }" or "{}"; an empty one adds an empty name to the list.
  for (uint32_t i = 0; i < materialCount; ++i) {
    if (!Expect(XTokenKind::kOpen, "\"{\" of a material reference")) return false;
    XToken token = lexer_.Next();
    std::string name;
    if (token.kind == XTokenKind::kWord) {
      name = std::string(token.text);
      token = lexer_.Next();
    }
    if (token.kind != XTokenKind::kClose) return Fail("expected \"}\" of a material reference");
    mesh->materialReferences.push_back(std::move(name));
  }
  return Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::Normals(XMeshText* mesh) {
  // Normals are a vector list followed by their own face list. That face list must match the
  // mesh's face count, and BuildMeshPieces checks its indices against the normals.
  if (!Expect(XTokenKind::kOpen, "\"{\"") || !VectorList(&mesh->normals) || !FaceList(&mesh->normalFaces)) {
    return false;
  }
  if (mesh->normalFaces.size() != mesh->faces.size()) return Fail("normals for another number of faces");
  return Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::TextureCoords(XMeshText* mesh) {
  uint32_t count;
  if (!Expect(XTokenKind::kOpen, "\"{\"") || !Count(kMinPairChars, &count)) return false;
  // One pair per vertex, so the count must equal the number of vertices read.
  if (count != mesh->vertices.size()) return Fail("texture coordinates for another number of vertices");
  ResizeOnPreparedPages(&mesh->textureCoords, count);
  for (uint32_t i = 0; i < count; ++i) {
    XTextureCoordText& uv = mesh->textureCoords[i];
    if (!Float(&uv.u) || !Expect(XTokenKind::kSemicolon, "\";\"") || !Float(&uv.v) ||
        !Expect(XTokenKind::kSemicolon, "\";\"") || !ListSeparator(i, count)) {
      return false;
    }
  }
  return Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::Material(XMaterialText* material) {
  // The layout is fixed: a face color of four floats and ";", the power and ";", specular and
  // emissive colors of three floats each and ";", then a TextureFilename block, which is required.
  if (!NameAndOpen(&material->name) || !FloatRow(material->faceColor, 4) ||
      !Expect(XTokenKind::kSemicolon, "\";;\"") || !Float(&material->power) ||
      !Expect(XTokenKind::kSemicolon, "\";\"") || !FloatRow(material->specular, 3) ||
      !Expect(XTokenKind::kSemicolon, "\";;\"") || !FloatRow(material->emissive, 3) ||
      !Expect(XTokenKind::kSemicolon, "\";;\"") || !ExpectWord("TextureFilename") ||
      !Expect(XTokenKind::kOpen, "\"{\"")) {
    return false;
  }
  XToken file = lexer_.Next();
  if (file.kind != XTokenKind::kString) return Fail("expected a quoted texture file name");
  material->textureFileName = std::string(file.text);
  // The string's ";", then the "}" of TextureFilename and the "}" of the Material.
  return Expect(XTokenKind::kSemicolon, "\";\"") && Expect(XTokenKind::kClose, "\"}\"") &&
         Expect(XTokenKind::kClose, "\"}\"");
}

bool XSceneParser::AnimationSet(XAnimationSetText* set) {
  if (!NameAndOpen(&set->name)) return false;
  while (true) {
    XToken token = lexer_.Next();
    if (token.kind == XTokenKind::kClose) return true;
    // A set holds only Animation templates.
    if (token.kind != XTokenKind::kWord || token.text != "Animation") return Fail("expected an Animation");
    XAnimationText animation;
    if (!Animation(&animation)) return false;
    set->animations.push_back(std::move(animation));
  }
}

bool XSceneParser::Animation(XAnimationText* animation) {
  // The animation's optional name, then a braced reference to the Frame it moves, in which the
  // name may also be left out.
  if (!NameAndOpen(&animation->name) || !Expect(XTokenKind::kOpen, "\"{\" of the frame reference")) return false;
  XToken token = lexer_.Next();
  if (token.kind == XTokenKind::kWord) {
    animation->frameName = std::string(token.text);
    token = lexer_.Next();
  }
  if (token.kind != XTokenKind::kClose) return Fail("expected \"}\" of the frame reference");
  while (true) {
    token = lexer_.Next();
    if (token.kind == XTokenKind::kClose) return true;
    if (token.kind != XTokenKind::kWord || token.text != "AnimationKey") return Fail("expected an AnimationKey");
    XAnimationKeyText keys;
    if (!AnimationKey(&keys)) return false;
    animation->keyLists.push_back(std::move(keys));
  }
}

bool XSceneParser::AnimationKey(XAnimationKeyText* keys) {
  int64_t type;
  if (!Expect(XTokenKind::kOpen, "\"{\"") || !Integer(&type) || !Expect(XTokenKind::kSemicolon, "\";\"")) {
    return false;
  }
  if (type != kXRotationKey && type != kXScaleKey && type != kXPositionKey) return Fail("an unknown key type");
  keys->type = static_cast<XKeyType>(type);
  // Rotation keys carry four values (w, x, y, z); scale and position keys carry three.
  const int64_t valueCount = type == kXRotationKey ? 4 : 3;
  uint32_t count;
  if (!Count(kMinKeyChars, &count)) return false;
  ResizeOnPreparedPages(&keys->keys, count);
  // A position key reads as "10;3;1,2,3;;", followed by "," or, after the last key, ";".
  for (uint32_t i = 0; i < count; ++i) {
    XKeyText& key = keys->keys[i];
    int64_t frame, values;
    if (!Integer(&frame) || !Expect(XTokenKind::kSemicolon, "\";\"") || !Integer(&values) ||
        !Expect(XTokenKind::kSemicolon, "\";\"")) {
      return false;
    }
    // Frames outside int32 fail here instead of wrapping when stored.
    if (frame < INT32_MIN || frame > INT32_MAX) return Fail("a key frame out of range");
    // The stated number of values must match the key type.
    if (values != valueCount) return Fail("a key with the wrong number of values");
    key.frame = static_cast<int32_t>(frame);
    if (!FloatRow(key.values, static_cast<int>(valueCount)) || !Expect(XTokenKind::kSemicolon, "\";;\"") ||
        !ListSeparator(i, count)) {
      return false;
    }
  }
  return Expect(XTokenKind::kClose, "\"}\"");
}

}  // namespace

bool ParseXScene(const char* text, size_t length, XSceneText* scene, std::string* error) {
  const size_t signatureLength = std::strlen(kXTextSignature);
  // Text shorter than the signature, or starting with anything else, is refused. This message is
  // written directly and replaces anything already in *error, unlike Fail.
  if (length < signatureLength || std::memcmp(text, kXTextSignature, signatureLength) != 0) {
    if (error != nullptr) *error = "not .x text";
    return false;
  }
  // Parsing starts right after the signature.
  XSceneParser parser(text + signatureLength, length - signatureLength, error);
  return parser.Parse(scene);
}
