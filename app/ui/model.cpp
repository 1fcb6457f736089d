// Models and their manager (see model.h): reading and writing model files, bounds,
// alignment, normals and drawing.
#include "app/ui/model.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "ovrecords.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

// Models read from a data file into parallel vertex arrays, drawn, and shared by name through a
// reference-counting manager. Init allocates positions, normals, colours, uvs, indices and draw
// vertices together, and Free releases them along with the filtered index list. Load fills them
// from the SURFACES, SURFACE_0_VERTICES and SURFACE_0_INDICES arrays, moves the vertices to the
// alignment origin, copies them into draw_vertices and keeps only in-range triangles for Draw.
// Save writes those same arrays back as text in one write. LoadModel hands out the listed model
// whose name matches, and ReleaseModel destroys a model once its count reaches zero.
ModelManager model_man;

namespace {

vec3_t Sub(vec3_t a, vec3_t b)
{
    return vec3_t{a.x - b.x, a.y - b.y, a.z - b.z};
}

// x / sqrt(length) by the bit-pattern estimate and one Newton step.
float FastInverseSqrt(float x)
{
    float half = 0.5f * x;
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    bits = 0x5f3759df - (bits >> 1);
    float y;
    memcpy(&y, &bits, sizeof y);
    return y * (1.5f - half * y * y);
}

// A zero vector stays zero: the estimate for 0 is a large finite number, and 0 times it is 0, so
// there is no division by zero.
vec3_t Normalised(vec3_t v)
{
    float f = FastInverseSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return vec3_t{v.x * f, v.y * f, v.z * f};
}

char *Copy(const char *text)
{
    return text ? strdup(text) : nullptr;
}

// One formatted line appended to the text being built; false when it cannot be formatted.
bool Write(std::string *f, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return false;
    // vsnprintf returns the length it wanted, so a line longer than 511 characters is appended cut
    // to 511 rather than read past the buffer.
    if (n >= (int)sizeof line)
        n = sizeof line - 1;
    f->append(line, (size_t)n);
    return true;
}

void PushMatrix(const float (&m)[16])
{
    nTransform t;
    memcpy(t.m, m, sizeof t.m);
    ov->OV_PushTransform(&t);
}

}  // namespace

Model::Model(int vertexCount, int indexCount)
{
    Init(vertexCount, indexCount);
}

Model::~Model()
{
    Free();
    if (texture && ov)
        ov->OV_ReleaseBitmap(texture);
    free(texture_name);
    free(name);
}

// Free runs first, so a second Init neither leaks nor keeps the old valid index list. A count of
// zero still allocates one zeroed element. If any allocation fails, everything is freed and both
// counts stay 0, so every loop over the counts does nothing.
void Model::Init(int vertexCount, int indexCount)
{
    Free();
    if (vertexCount < 0)
        vertexCount = 0;
    if (indexCount < 0)
        indexCount = 0;
    size_t nv = (size_t)vertexCount, ni = (size_t)indexCount;
    positions = (vec3_t *)calloc(nv ? nv : 1, sizeof(vec3_t));
    normals = (vec3_t *)calloc(nv ? nv : 1, sizeof(vec3_t));
    colours = (uint32_t *)calloc(nv ? nv : 1, sizeof(uint32_t));
    uvs = (float *)calloc(nv ? nv * 2 : 1, sizeof(float));
    indices = (uint16_t *)calloc(ni ? ni : 1, sizeof(uint16_t));
    draw_vertices = (ov_vertex3d_t *)calloc(nv ? nv : 1, sizeof(ov_vertex3d_t));
    if (!positions || !normals || !colours || !uvs || !indices || !draw_vertices) {
        Free();
        return;
    }
    vertex_count = vertexCount;
    index_count = indexCount;
}

// Pointers and counts are reset, so a later Free, Init or the destructor frees nothing twice. The
// texture and names are left alone.
void Model::Free()
{
    free(positions);
    free(normals);
    free(colours);
    free(uvs);
    free(indices);
    free(draw_vertices);
    free(valid_indices_);
    positions = normals = nullptr;
    colours = nullptr;
    uvs = nullptr;
    indices = valid_indices_ = nullptr;
    draw_vertices = nullptr;
    vertex_count = index_count = valid_index_count_ = 0;
}

void Model::Load(const char *file)
{
    // A call with the model's own name passes this same pointer; freeing it first would leave file
    // dangling, so the copy is skipped.
    if (name != file) {
        free(name);
        name = Copy(file);
    }
    DMDatabase *db = dman().GetDatabase(file ? file : "");
    DMArray *surfaces = db->GetArray("SURFACES");
    DMNode *surface = surfaces ? surfaces->GetNode(0) : nullptr;
    const char *tex = surface ? surface->GetValue("texture") : nullptr;
    // Falls back to "material", the attribute Save writes, so a saved model finds its texture
    // again.
    if (!tex && surface)
        tex = surface->GetValue("material");  // what Save writes
    free(texture_name);
    texture_name = Copy(tex);
    // The previous bitmap is released before loading, so a reload holds only one.
    if (texture)
        ov->OV_ReleaseBitmap(texture);
    texture = ov->OV_LoadBitmap(texture_name, 4);

    DMArray *vertices = db->GetArray("SURFACE_0_VERTICES");
    DMArray *index_list = db->GetArray("SURFACE_0_INDICES");
    // A missing array gives a count of 0, so the loops below never touch a null array.
    Init(vertices ? vertices->GetSize() : 0, index_list ? index_list->GetSize() : 0);
    for (int i = 0; i < vertex_count; i++) {
        const DMNode *n = vertices->GetNode(i);
        positions[i] = vec3_t{DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "x"), DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "y"), DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "z")};
        normals[i] = vec3_t{DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "nx"), DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "ny"), DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "nz")};
        uvs[2 * i] = DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "u");
        uvs[2 * i + 1] = DataFloat(kModelRanges, file, "SURFACE_0_VERTICES", n, "v");
    }
    for (int i = 0; i < index_count; i++) {
        // An index outside 16 bits is stored as the largest, which names no vertex, rather
        // than wrapped round onto one.
        const int value = DataInt(kModelRanges, file, "SURFACE_0_INDICES", index_list->GetNode(i), "i");
        indices[i] = value >= 0 && value <= UINT16_MAX ? (uint16_t)value : (uint16_t)UINT16_MAX;
        // The check is against the vertex count, not 16 bits: with 5 vertices, index 5 is stored
        // as 5 but still reported, and CollectValidTriangles drops its triangle.
        if (value < 0 || value >= vertex_count)
            ov->OV_Popupf(1, "Index #%d = %d out of range (%d vertices).", i, value, vertex_count);
    }
    // texture_name was copied above, so it outlives the released database.
    dman().ReleaseDatabase(db);

    CalculateBounds();
    // Mode 0 puts the x,y centre and the lowest z at the origin before the draw vertices are
    // filled, so the drawn model stands on z 0.
    AlignVertices(0);
    for (int i = 0; i < vertex_count; i++) {
        ov_vertex3d_t &d = draw_vertices[i];
        d.x = positions[i].x;
        d.y = positions[i].y;
        d.z = positions[i].z;
        // Every colour byte is 255; normals are not copied into the draw vertices.
        memset(d.color, 255, sizeof d.color);
        d.u = uvs[2 * i];
        d.v = uvs[2 * i + 1];
    }
    CollectValidTriangles();
    ov->OV_Printf("Loaded model '%s' with %d vertices and %d indices.", file ? file : "", vertex_count, index_count);
}

// Only whole triangles count: 7 indices give 2 triangles, and the seventh is ignored. A triangle
// is kept only when all three indices are below vertex_count, so a clamped 65535 always drops it.
// Draw uses only this list.
void Model::CollectValidTriangles()
{
    free(valid_indices_);
    valid_indices_ = nullptr;
    valid_index_count_ = 0;
    int triangles = index_count / 3;
    if (triangles <= 0)
        return;
    valid_indices_ = (uint16_t *)malloc(sizeof(uint16_t) * 3 * (size_t)triangles);
    if (!valid_indices_)
        return;
    for (int t = 0; t < triangles; t++) {
        const uint16_t *tri = indices + 3 * t;
        if (tri[0] < vertex_count && tri[1] < vertex_count && tri[2] < vertex_count) {
            memcpy(valid_indices_ + valid_index_count_, tri, 3 * sizeof(uint16_t));
            valid_index_count_ += 3;
        }
    }
}

bool Model::Save(const char *file)
{
    // The whole text first, then one write through the application's one writer.
    if (!file)
        return false;
    std::string text;
    std::string *f = &text;
    // Each Write is chained through ok, so the first failure stops all later formatting and the
    // file is not written.
    bool ok = Write(f, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n") && Write(f, "<root>\n") && Write(f, "\n");
    ok = ok && Write(f, " <array id=\"%s\">\n", "INFO") &&
         Write(f, "  <node id=\"num_vertices\" value=\"%d\" >\n", vertex_count) &&
         Write(f, "  <node id=\"num_indices\" value=\"%d\" >\n", index_count) && Write(f, " </array>\n\n");
    ok = ok && Write(f, " <array id=\"%s\">\n", "SURFACES") &&
         Write(f,
               "  <node id=\"0\" primitive_format=\"TRIANGLES\" vertex_format=\"POSITION,NORMAL,TEXTURE_UV\" "
               "material=\"%s\" >\n",
               texture_name ? texture_name : "") &&
         Write(f, " </array>\n\n");
    ok = ok && Write(f, " <array id=\"%s\">\n", "SURFACE_0_VERTICES");
    for (int i = 0; ok && i < vertex_count; i++) {
        // %g keeps short numbers short but gives about six significant digits, so a reload may
        // differ slightly.
        ok = Write(f, "  <node x=\"%g\" y=\"%g\" z=\"%g\" ", positions[i].x, positions[i].y, positions[i].z);
        if (ok && normals)
            ok = Write(f, "nx=\"%g\" ny=\"%g\" nz=\"%g\" ", normals[i].x, normals[i].y, normals[i].z);
        if (ok && uvs)
            ok = Write(f, "u=\"%g\" v=\"%g\" ", uvs[2 * i], uvs[2 * i + 1]);
        ok = ok && Write(f, ">\n");
    }
    ok = ok && Write(f, " </array>\n\n") && Write(f, " <array id=\"%s\">\n", "SURFACE_0_INDICES");
    for (int i = 0; ok && i < index_count; i++)
        ok = Write(f, "  <node i=\"%d\" >\n", (int)indices[i]);
    ok = ok && Write(f, " </array>\n") && Write(f, "</root>\n");
    return ok && SaveFileReplacing(file, text.data(), text.size(), false);
}

// The radius is the largest distance from the box centre to a vertex, not half the diagonal. For
// example, (0,0,0), (2,0,0) and (0,2,0) give a centre of (1,1,0) and a radius of sqrt 2, about
// 1.414.
void Model::CalculateBounds()
{
    if (vertex_count <= 0 || !positions) {
        bounds_min = bounds_max = bounds_centre = vec3_t{0, 0, 0};
        radius = 0;
        return;
    }
    bounds_min = bounds_max = positions[0];
    for (int i = 1; i < vertex_count; i++) {
        const vec3_t &p = positions[i];
        bounds_min = vec3_t{fminf(bounds_min.x, p.x), fminf(bounds_min.y, p.y), fminf(bounds_min.z, p.z)};
        bounds_max = vec3_t{fmaxf(bounds_max.x, p.x), fmaxf(bounds_max.y, p.y), fmaxf(bounds_max.z, p.z)};
    }
    bounds_centre = vec3_t{(bounds_min.x + bounds_max.x) / 2, (bounds_min.y + bounds_max.y) / 2,
                           (bounds_min.z + bounds_max.z) / 2};
    float largest = 0;
    for (int i = 0; i < vertex_count; i++) {
        vec3_t d = Sub(positions[i], bounds_centre);
        largest = fmaxf(largest, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    radius = sqrtf(largest);
}

void Model::AlignVertices(int mode)
{
    CalculateBounds();
    vec3_t offset = {0, 0, 0};
    // Mode 12 centres the box on the origin. Mode 0 keeps the lowest z at 0, so with a centre of
    // (1,1,4) and a min z of 3, vertex (1,1,3) becomes (0,0,0). Any other mode leaves the
    // positions unmoved.
    if (mode == 12)
        offset = bounds_centre;
    else if (mode == 0)
        offset = vec3_t{bounds_centre.x, bounds_centre.y, bounds_min.z};
    for (int i = 0; i < vertex_count; i++)
        positions[i] = Sub(positions[i], offset);
}

// Each triangle adds its unit face normal, from the cross product of two edges, to its three
// vertices, so every face weighs the same whatever its area. The sums are then normalised. A
// vertex in no valid triangle keeps a zero normal. The winding of the indices sets the direction.
void Model::CalculateNormals()
{
    for (int i = 0; i < vertex_count; i++)
        normals[i] = vec3_t{0, 0, 0};
    for (int t = 0; t + 2 < index_count; t += 3) {
        int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertex_count || b >= vertex_count || c >= vertex_count)
            continue;
        vec3_t e = Sub(positions[b], positions[a]), g = Sub(positions[c], positions[a]);
        vec3_t n = {e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x};
        n = Normalised(n);
        for (int v : {a, b, c})
            normals[v] = vec3_t{normals[v].x + n.x, normals[v].y + n.y, normals[v].z + n.z};
    }
    for (int i = 0; i < vertex_count; i++)
        normals[i] = Normalised(normals[i]);
}

void Model::Draw(vec3_t position, float angle, float scale)
{
    const float translation[16] = {1, 0, 0, position.x, 0, 1, 0, position.y, 0, 0, 1, position.z, 0, 0, 0, 1};
    const float scaling[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
    float c = cosf(angle), s = sinf(angle);
    // Rotation is about the z axis by angle in radians.
    const float rotation[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PushMatrix(translation);
    PushMatrix(scaling);
    PushMatrix(rotation);
    // Cull mode 2 holds only for this draw and is set back to 0 afterwards. The three pops match
    // the three pushes, even when nothing is drawn.
    ov->OV_SetRenderStatei(OV_RS_CULL_MODE, 2);
    if (valid_index_count_ > 0)
        ov->OV_DrawTriangles(texture, draw_vertices, vertex_count, valid_indices_, valid_index_count_);
    ov->OV_SetRenderStatei(OV_RS_CULL_MODE, 0);
    ov->OV_PopTransform();
    ov->OV_PopTransform();
    ov->OV_PopTransform();
}

ModelManager::ModelManager()
{
    models_.SetShrink(true);
}

ModelManager::~ModelManager() = default;

Model *ModelManager::LoadModel(const char *file)
{
    for (int i = 0; i < models_.Count(); i++) {
        Model *m = models_[i];
        // A null file never matches, so each null load makes a new model. A match only gains a
        // reference and is not reloaded.
        if (m->name && file && strcmp(m->name, file) == 0) {
            m->reference_count++;
            return m;
        }
    }
    Model *m = new Model();
    // Load receives file rather than this copy, so it replaces the name with a fresh copy of its
    // own.
    m->name = Copy(file);
    m->Load(file);
    models_.InsertLast(m);
    return m;
}

void ModelManager::ReleaseModel(Model *model)
{
    if (!model)
        return;
    int index = -1;
    for (int i = 0; i < models_.Count(); i++)
        if (models_[i] == model)
            index = i;
    // A model no longer listed has been destroyed: nothing may be read from it.
    if (index < 0) {
        ov->OV_Popupf(1, "ModelManager::ReleaseModel trying to release a model that is not loaded.");
        return;
    }
    if (model->reference_count < 1) {
        ov->OV_Popupf(1, "ModelManager::ReleaseModel '%s' trying to release model with reference count %d.",
                      model->name ? model->name : "", model->reference_count);
        return;
    }
    // At zero the arrays are freed, the entry is removed and the model is deleted; the destructor
    // then frees nothing twice and releases the texture and names.
    if (--model->reference_count > 0)
        return;
    model->Free();
    models_.Remove(index);
    delete model;
}
