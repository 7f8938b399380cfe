/*
 * Draws a mirror ball bouncing over a fractal floor inside a starry cube, in three passes per
 * frame. The first renders the ball as the light sees it and copies that into the shadow texture;
 * the second renders the surroundings from the ball into the environment texture. The third clears
 * the frame once more and draws the visible view with both textures, so the passes must keep this
 * order. They share GL state: a pass relies on colours, matrices and texture units as the one
 * before left them.
 */
#include "gfx/mirrorball_scene.h"

#include <GL/glu.h>

#include "common/picture.h"
#include "common/random.h"
#include "cpu/fractal.h"
#include "gfx/gpu_scores.h"
#include "gfx/texture_units.h"
#include "gfx/timed_frames.h"
#include "gl/textures.h"
#include "platform/tick_source.h"

namespace tarvok {
namespace {

// Gives 50 strips of 100 quads. The list is drawn three times per frame: once for the shadow and
// twice in the main view.
constexpr std::int32_t kSphereSlices = 100;
// StarPicture draws its places from 0 to 255, so a smaller side would put stars outside the
// picture.
constexpr GLsizei kPictureSide = 256;
constexpr int kStars = 200;
// The walls stand 53.5 units from the centre, just beyond the floor's edge at 48.
constexpr float kSkyEdge = 107;
constexpr float kSkyRepeat = 1.5f;
constexpr std::uint32_t kFadeFrom = 20000;
// The light looks at the ball from here; its picture is the shadow thrown on the floor.
constexpr GLdouble kLightEye[3] = {10, 25, 10};

// The texture coordinate goes first, because glVertex3f emits the vertex with whatever coordinate
// is current.
void SendVertex(const SceneVertex& vertex)
{
    glTexCoord2f(vertex.s, vertex.t);
    glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z);
}

// Used both for rendering the shadow picture and for projecting it onto the floor. The two must
// look the same way, or the shadow parts from the ball. The view is steeply downwards, so the up
// direction is taken along −z.
void LookFromLight(Vector3f ball)
{
    gluLookAt(kLightEye[0], kLightEye[1], kLightEye[2], ball.x, ball.y, ball.z, 0, 0, -1);
}

void SetMaterial()
{
    // With lighting on, the alpha of the lit colour is the diffuse alpha; its 0.5 is what lets the
    // mirror image show through the shading.
    const GLfloat diffuse[4] = {0.2f, 0.2f, 0.2f, 0.5f};
    const GLfloat specular[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const GLfloat ambient[4] = {1, 1, 1, 0.5f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 100);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// 200 white dots at pseudo-random places on black (a place drawn twice stays one dot).
Picture StarPicture()
{
    Picture stars(kPictureSide, kPictureSide, 24);
    for (int n = 0; n < kStars; ++n) {
        const int y = static_cast<int>(RandomBelow(256));
        const int x = static_cast<int>(RandomBelow(256));
        std::uint8_t* pixel = stars.ScanLine(y) + 3 * x;
        pixel[0] = pixel[1] = pixel[2] = 255;
    }
    return stars;
}

// Reads the frame buffer into the texture bound on the active unit, so the caller binds the target
// first and copies before the next clear.
void CopyFrameToTexture(GLint left, GLint bottom)
{
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, left, bottom, kPictureSide, kPictureSide, 0);
}

}  // namespace

GLuint BuildSphereList(std::int32_t slices, Vector3f centre, float radius)
{
    const SphereShape shape = SphereGeometry(slices, centre, radius);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    // A shape without strips still yields a valid list, holding a single point.
    if (shape.strips.empty()) {
        glBegin(GL_POINTS);
        glVertex3f(shape.point.x, shape.point.y, shape.point.z);
        glEnd();
    }
    for (const std::vector<SceneVertex>& strip : shape.strips) {
        glBegin(GL_QUAD_STRIP);
        for (const SceneVertex& vertex : strip) {
            // The normals serve two purposes: they steer the sphere mapping of the mirror image
            // and the lighting of the highlight.
            glNormal3f(vertex.normal.x, vertex.normal.y, vertex.normal.z);
            SendVertex(vertex);
        }
        glEnd();
    }
    glEndList();
    return list;
}

void DrawTexturedCube(float repeat, float edge, Vector3f centre)
{
    for (const CubeFace& face : CubeFaces(repeat, edge, centre)) {
        glBegin(GL_QUADS);
        glNormal3f(face.normal.x, face.normal.y, face.normal.z);
        for (const SceneVertex& corner : face.corners) SendVertex(corner);
        glEnd();
    }
}

void FadeToBlack(std::uint32_t from, std::uint32_t to)
{
    if (GlMillis() < from) return;
    // Drops the caller's model-view matrix so that the quad sits one unit before the eye. Whatever
    // needs the scene's matrix has to be drawn earlier.
    glLoadIdentity();
    glColor4f(0, 0, 0, FadeAlpha(GlMillis(), from, to));
    glBegin(GL_QUADS);
    glVertex3f(-10, -10, -1);
    glVertex3f(10, -10, -1);
    glVertex3f(10, 10, -1);
    glVertex3f(-10, 10, -1);
    glEnd();
    // Back to opaque white, as the current colour would otherwise tint or hide what is drawn next.
    glColor4f(1, 1, 1, 1);
}

MirrorballScene::MirrorballScene()
{
    sphereList_ = BuildSphereList(kSphereSlices, Vector3f{}, 1);
    // Sets the mode for unit 0 only; generation is switched on just around the ball, since floor
    // and sky bring their own coordinates.
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHT0);
    SetMaterial();

    CreateEmptyTexture(kPictureSide, envTexture_);
    for (int p = 0; p < kFractalTilesPerSide; ++p) {
        for (int q = 0; q < kFractalTilesPerSide; ++q) {
            GLuint& tile = tileTextures_[static_cast<std::size_t>(kFractalTilesPerSide * p + q)];
            TextureFromBitmap(FractalTiles[static_cast<std::size_t>(p)][static_cast<std::size_t>(q)], tile);
            // Clamping keeps texture filtering at a tile's edge from mixing in its opposite edge,
            // which would show as seams.
            SetTextureWrap(GL_CLAMP);
        }
    }
    TextureFromBitmap(StarPicture(), starTexture_);

    SelectTextureUnit1();
    CreateEmptyTexture(kPictureSide, shadowTexture_);
    // Clamped so that the shadow is not repeated across the floor.
    SetTextureWrap(GL_CLAMP);
    // Generation state belongs to the active unit, so this leaves unit 0's sphere mapping alone.
    // On unit 1 it stays enabled for the whole scene.
    for (const GLenum coordinate : {GL_S, GL_T, GL_R, GL_Q}) glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    for (const GLenum generation : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glEnable(generation);
    SelectTextureUnit0();

    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 45);
    glFogf(GL_FOG_END, 50);

    Ball = BallMotion{};
    // Both clocks start last, so the time spent building lists and textures counts neither as ball
    // motion nor as scene time.
    Ball.lastTick = TickCount();
    GlWindow.StartTick = TickCount();
}

void MirrorballScene::DrawFrame()
{
    // Needs lastTick from the previous frame, so it is renewed only afterwards; StepBall does not
    // change it. At the starting speed, 10 ms lift the ball by 0.07 units.
    StepBall(Ball, TickCount);
    // Each of the camera's four terms reads the scene time anew.
    const std::uint32_t t1 = GlMillis();
    const std::uint32_t t2 = GlMillis();
    const std::uint32_t t3 = GlMillis();
    const std::uint32_t t4 = GlMillis();
    camera_ = CameraAt(t1, t2, t3, t4);
    Ball.lastTick = TickCount();

    RenderShadow();
    RenderEnvironment();
    RenderMainView();
}

void MirrorballScene::RenderShadow() const
{
    // Belongs with the 8 degrees of gluPerspective in DrawFloorAndSky: change both or the shadow
    // gets the wrong size.
    SetProjection(8, 8);
    glViewport(0, 0, kPictureSide + 2, kPictureSide + 2);
    glClearColor(1, 1, 1, 0);
    glColor3f(0.5f, 0.5f, 0.5f);
    ClearFrame();
    glDisable(GL_LIGHTING);
    TexturesOff();
    const Vector3f ball = BallPos();
    LookFromLight(ball);
    glTranslatef(ball.x, ball.y, ball.z);
    glCallList(sphereList_);
    SelectTextureUnit1();
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    // The one-pixel frame around the square keeps the render's edge out of the texture.
    CopyFrameToTexture(1, 1);
    SelectTextureUnit0();
}

void MirrorballScene::RenderEnvironment() const
{
    // Undoes the white background and grey colour of RenderShadow. RenderMainView sets neither and
    // depends on this.
    glClearColor(0, 0, 0, 0);
    glColor3f(1, 1, 1);
    SetProjection(160, 160);
    glViewport(0, 0, kPictureSide, kPictureSide);
    ClearFrame();
    // The view from the ball towards the camera, mirrored left to right.
    glScalef(-1, 1, 1);
    const Vector3f ball = BallPos();
    gluLookAt(ball.x, ball.y, ball.z, camera_.x, 2, camera_.z, 0, 1, 0);
    // The ball itself is left out, as the eye sits at its centre.
    DrawFloorAndSky();
    glBindTexture(GL_TEXTURE_2D, envTexture_);
    CopyFrameToTexture(0, 0);
}

void MirrorballScene::RenderMainView() const
{
    SetProjection(0, 45);
    glViewport(0, 0, GlWindow.ViewWidth, GlWindow.ViewHeight);
    ClearFrame();
    const CameraTurn turn = CameraTurnFor(camera_);
    // GL applies the last transformation first: the world is shifted by the camera's place and
    // then turned. turn.z replaces camera_.z so that shift and angle rest on the same value.
    glRotated(turn.degrees, 0, 1, 0);
    glTranslatef(-camera_.x, -2, -turn.z);
    DrawFloorAndSky();

    // The mirror ball: the environment picture sphere-mapped by the normals.
    const Vector3f ball = BallPos();
    glTranslatef(ball.x, ball.y, ball.z);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, envTexture_);
    glCallList(sphereList_);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);

    // Shading and highlight at alpha 0.5 over the mirror image, at the same depth.
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    // GL transforms the position by the model-view matrix current at this call, so it is set anew
    // in each frame to keep the light fixed in the world. Its fourth component 0 makes it a
    // direction, which the shift to the ball does not affect.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos_.data());
    glCallList(sphereList_);
    glDisable(GL_LIGHTING);

    // Comes last because it replaces the matrix, and before blending goes off because it needs the
    // alpha.
    FadeToBlack(kFadeFrom, kMirrorballSceneMs);
    glDisable(GL_BLEND);
}

void MirrorballScene::DrawFloorAndSky() const
{
    glEnable(GL_FOG);
    TexturesBoth();
    SelectTextureUnit1();
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);

    // Eye planes given under the present model-view matrix: the generated coordinates are the
    // world coordinates of each vertex, which the texture matrix projects as the light sees them.
    const GLfloat planeS[4] = {1, 0, 0, 0};
    const GLfloat planeT[4] = {0, 1, 0, 0};
    const GLfloat planeR[4] = {0, 0, 1, 0};
    const GLfloat planeQ[4] = {0, 0, 0, 1};
    glTexGenfv(GL_S, GL_EYE_PLANE, planeS);
    glTexGenfv(GL_T, GL_EYE_PLANE, planeT);
    glTexGenfv(GL_R, GL_EYE_PLANE, planeR);
    glTexGenfv(GL_Q, GL_EYE_PLANE, planeQ);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Read from the bottom up: the light's view, its perspective, then halving and shifting, which
    // takes the range −1 to 1 to the texture's 0 to 1. A point in the middle of the light's view
    // lands at 0.5.
    glTranslatef(0.5f, 0.5f, 0);
    glScalef(0.5f, 0.5f, 1);
    gluPerspective(8, 1, 0.1, 100);
    LookFromLight(BallPos());
    glMatrixMode(GL_MODELVIEW);
    SelectTextureUnit0();

    for (int i = 0; i < kFractalTilesPerSide; ++i) {
        for (int j = 0; j < kFractalTilesPerSide; ++j) {
            // The same index, 16 × i + j, as in the constructor, so a picture keeps its place on
            // the floor.
            glBindTexture(GL_TEXTURE_2D, tileTextures_[static_cast<std::size_t>(kFractalTilesPerSide * i + j)]);
            glBegin(GL_QUADS);
            for (const SceneVertex& corner : FloorTileCorners(i, j)) SendVertex(corner);
            glEnd();
        }
    }

    SelectTextureUnit1();
    // Clears the projection from unit 1 and returns to the model-view matrix, which the callers go
    // on to change.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    TextureUnit0Only();
    // Off before the sky, whose parts more than 50 units from the eye would otherwise vanish in
    // full fog.
    glDisable(GL_FOG);

    glBindTexture(GL_TEXTURE_2D, starTexture_);
    DrawTexturedCube(kSkyRepeat, kSkyEdge, Vector3f{});
}

std::uint32_t RunMirrorballScene(PerSecondCounter& perSecond, FrameEndLog& frameEnds)
{
    // Built before the timed run starts, so the set-up costs no frames.
    MirrorballScene scene;
    return RunTimedFrames(kMirrorballSceneMs, perSecond, frameEnds, [&scene](std::uint32_t) { scene.DrawFrame(); });
}

}  // namespace tarvok
