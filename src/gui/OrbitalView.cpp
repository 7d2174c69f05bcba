/*
 * Draws an orbital's two lobes and its molecule with OpenGL, and turns mouse, wheel and key input
 * into camera moves. The setters only store state and ask for a repaint; the drawing itself
 * happens in paintGL, where the context is current. A new orbital is therefore only marked as
 * pending, and its meshes reach the GPU buffers at the next paint. Each frame draws the opaque
 * structure first, then the lobes, then the atom marks with QPainter on top. Input that moves the
 * camera also emits cameraChanged.
 */
#include "gui/OrbitalView.h"

#include "outputs/ElementColours.h"
#include "viewer/AtomPicking.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace orbiscribe {
namespace {

// GLSL 1.10 (and ES 2.0): what every OpenGL 2.1 driver, Mesa's software
// renderer included, compiles.
const char* vertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec3 colour;
uniform mat4 viewMatrix;
uniform mat4 projection;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec3 vertexColour;
void main()
{
    vec4 eye = viewMatrix * vec4(position, 1.0);
    eyePosition = eye.xyz;
    eyeNormal = (viewMatrix * vec4(normal, 0.0)).xyz;
    vertexColour = colour;
    gl_Position = projection * eye;
}
)";

// The pictures' finishes (POV-Ray: ambient, diffuse, specular with the
// highlight exponent 1 / roughness) under their two lights, in linear light,
// written out as sRGB as POV-Ray writes a picture of assumed_gamma 1.0.
const char* fragmentShader = R"(
#ifdef GL_ES
precision highp float;
#endif
uniform vec3 baseColour;
uniform float useVertexColour;
uniform float opacity;
uniform float ambient;
uniform float diffuse;
uniform float specular;
uniform float shininess;
uniform vec3 keyLight;
uniform vec3 fillLight;
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec3 vertexColour;
vec3 lightFrom(vec3 lightPosition, float strength, vec3 n, vec3 toEye, vec3 pigment)
{
    vec3 l = normalize(lightPosition - eyePosition);
    float nl = dot(n, l);
    if (nl <= 0.0)
        return vec3(0.0);
    vec3 h = normalize(l + toEye);
    return strength * (diffuse * nl * pigment + vec3(specular * pow(max(dot(n, h), 0.0), shininess)));
}
void main()
{
    vec3 n = normalize(eyeNormal);
    vec3 toEye = normalize(-eyePosition);
    if (dot(n, toEye) < 0.0)
        n = -n;
    vec3 pigment = mix(baseColour, vertexColour, useVertexColour);
    vec3 c = ambient * pigment + lightFrom(keyLight, 0.8, n, toEye, pigment)
             + lightFrom(fillLight, 0.35, n, toEye, pigment);
    c = clamp(c, 0.0, 1.0);
    vec3 low = 12.92 * c;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    gl_FragColor = vec4(mix(low, high, step(vec3(0.0031308), c)), opacity);
}
)";

} // namespace

OrbitalView::OrbitalView(QWidget* parent) : QOpenGLWidget(parent)
{
    // Without a focus policy the widget would get no key presses, and R, Home, plus, minus and the
    // arrows would do nothing.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 240);
    setAccessibleName(QStringLiteral("Orbital view"));
    setToolTip(QStringLiteral("Left drag turns, the wheel zooms, right or middle drag pans; R or Home resets"));
}

// The buffers belong to the widget's OpenGL context, so it must be current while they are
// destroyed.
OrbitalView::~OrbitalView()
{
    makeCurrent();
    const auto destroy = [](GpuMesh& mesh) {
        mesh.vertices.destroy();
        mesh.indices.destroy();
    };
    destroy(positive_);
    destroy(negative_);
    destroy(structure_);
    doneCurrent();
}

// With frame false the camera stays as the user left it, so another orbital can be compared from
// the same side. A null orbital is accepted: paintGL then shows only the background.
void OrbitalView::showOrbital(std::shared_ptr<const ViewedOrbital> orbital, bool frame)
{
    orbital_ = std::move(orbital);
    if (frame && orbital_ && orbital_->molecule) {
        ViewCamera home = ViewCamera::fromPicture(orbital_->framed, orbital_->request.scale);
        camera_.setHome(home);
        emit cameraChanged();
    }
    // The context need not be current here, so the copy to the GPU waits for paintGL.
    uploadPending_ = true;
    update();
}

void OrbitalView::setLook(const ViewLook& look)
{
    look_ = look;
    update();
}

void OrbitalView::setBackground(const QColor& background)
{
    background_ = background;
    update();
}

// The home position is worked out again from the orbital shown now, which may have arrived with
// frame false and so never have set it. With no orbital the camera goes back to the home it
// already has.
void OrbitalView::resetView()
{
    if (orbital_ && orbital_->molecule) {
        SurfaceRequest request = orbital_->request;
        camera_.setHome(ViewCamera::fromPicture(orbital_->framed, request.scale));
    }
    camera_.reset();
    emit cameraChanged();
    update();
}

ViewPose OrbitalView::pose() const { return ViewPose{camera_, aspect()}; }

// Width over height, so 800 by 600 gives about 1.33. A view of no height counts as square, which
// avoids a division by zero.
double OrbitalView::aspect() const
{
    return height() > 0 ? static_cast<double>(width()) / static_cast<double>(height()) : 1.0;
}

// Qt calls this before the first paint, and again if the widget gets a new context. If the shaders
// do not link, paintGL finds that out with isLinked and leaves the background alone.
void OrbitalView::initializeGL()
{
    initializeOpenGLFunctions();
    program_.addShaderFromSourceCode(QOpenGLShader::Vertex, vertexShader);
    program_.addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentShader);
    // Locations take effect only at the next link, so they are bound before it. The numbers 0, 1
    // and 2 must match those used in draw.
    program_.bindAttributeLocation("position", 0);
    program_.bindAttributeLocation("normal", 1);
    program_.bindAttributeLocation("colour", 2);
    program_.link();
    const auto create = [](GpuMesh& mesh) {
        mesh.vertices.create();
        mesh.indices.create();
    };
    create(positive_);
    create(negative_);
    create(structure_);
    // The new buffers are empty, so an orbital given before the context existed has to be copied
    // in at the next paint.
    uploadPending_ = true;
}

// Nothing to do: paintGL takes the viewport and the projection from the current size at each
// frame.
void OrbitalView::resizeGL(int, int) {}

// Must run with the context current. The index count is cleared first, so a missing or empty mesh
// is skipped by draw even though the buffer still holds the previous data.
void OrbitalView::upload(GpuMesh& gpu, const ViewMesh* mesh)
{
    gpu.indexCount = 0;
    if (!mesh || mesh->empty())
        return;
    gpu.vertices.bind();
    gpu.vertices.allocate(mesh->vertices.data(), static_cast<int>(mesh->vertices.size() * sizeof(float)));
    gpu.indices.bind();
    gpu.indices.allocate(mesh->indices.data(), static_cast<int>(mesh->indices.size() * sizeof(std::uint32_t)));
    gpu.indexCount = static_cast<int>(mesh->indices.size());
}

// Expects the program to be bound with its matrices and lights already set. The finish is set on
// each call because the atoms and the lobes share one program.
void OrbitalView::draw(GpuMesh& gpu, const RgbColour& colour, bool vertexColour, float opacity, bool atomFinish)
{
    if (gpu.indexCount == 0)
        return;
    gpu.vertices.bind();
    gpu.indices.bind();
    // Position, normal and colour are interleaved, three floats each, so they start at bytes 0, 12
    // and 24 of a vertex.
    const int stride = ViewMesh::floatsPerVertex * static_cast<int>(sizeof(float));
    program_.enableAttributeArray(0);
    program_.enableAttributeArray(1);
    program_.enableAttributeArray(2);
    program_.setAttributeBuffer(0, GL_FLOAT, 0, 3, stride);
    program_.setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 3, stride);
    program_.setAttributeBuffer(2, GL_FLOAT, 6 * sizeof(float), 3, stride);
    // The shader adds up light in linear values and encodes the sum as sRGB, so the sRGB colour is
    // made linear first; otherwise it would be encoded twice and look too pale.
    const RgbColour linear = linearFromSrgb(colour);
    program_.setUniformValue("baseColour", linear.red, linear.green, linear.blue);
    program_.setUniformValue("useVertexColour", vertexColour ? 1.0f : 0.0f);
    program_.setUniformValue("opacity", opacity);
    program_.setUniformValue("ambient", atomFinish ? 0.15f : 0.18f);
    program_.setUniformValue("diffuse", 0.7f);
    program_.setUniformValue("specular", atomFinish ? 0.4f : 0.25f);
    // An exponent of 50 stands for a roughness of 0.02 and 20 for 0.05, so atoms get a smaller,
    // sharper highlight than the lobes.
    program_.setUniformValue("shininess", atomFinish ? 50.0f : 20.0f);
    // With an index buffer bound, the null pointer means an offset of zero into that buffer.
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
}

void OrbitalView::paintGL()
{
    // Widget sizes are in logical pixels but the framebuffer is in device pixels: at a ratio of
    // 1.5, a width of 800 needs a viewport of 1200.
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    const QColor clear = background_;
    glClearColor(clear.redF(), clear.greenF(), clear.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The flag is cleared only after a real upload, so it stays set while there is no orbital to
    // copy.
    if (uploadPending_ && orbital_ && orbital_->molecule) {
        upload(positive_, orbital_->positive.get());
        upload(negative_, orbital_->negative.get());
        upload(structure_, orbital_->structure.get());
        uploadPending_ = false;
    }
    if (!orbital_ || !orbital_->molecule || !program_.isLinked())
        return;
    // QPainter may change OpenGL state when it paints the atom marks, so depth testing and culling
    // are set again for each frame. Back faces are kept because the shader turns their normals
    // towards the viewer.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    program_.bind();
    const ViewCamera::Matrix view = camera_.viewMatrix();
    const ViewCamera::Matrix projection = camera_.projectionMatrix(aspect(), orbital_->bounds.radius);
    // QMatrix4x4 reads its array row by row, while the camera's arrays are column by column, hence
    // the transposing.
    program_.setUniformValue("viewMatrix", QMatrix4x4(view.data()).transposed());
    program_.setUniformValue("projection", QMatrix4x4(projection.data()).transposed());
    // The lights as the framed scene places them, relative to the camera.
    const float d = static_cast<float>(camera_.frame().distance);
    // These are eye coordinates, so the lights follow the camera and do not turn with the
    // molecule. At a distance of 10 the key light stands at (-5, 7, 2), where positive z is behind
    // the eye.
    program_.setUniformValue("keyLight", QVector3D(-0.5f * d, 0.7f * d, 0.2f * d));
    program_.setUniformValue("fillLight", QVector3D(1.2f * d, -0.3f * d, -0.2f * d));
    if (look_.structure)
        draw(structure_, RgbColour{1, 1, 1}, true, 1.0f, true);
    // Translucent lobes are still tested against the depth of the structure drawn before them, so
    // atoms in front hide them. They write no depth themselves, so one layer of a lobe does not
    // remove another behind it.
    const bool translucent = look_.opacity < 1.0f;
    if (translucent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    draw(positive_, look_.positive, false, look_.opacity, false);
    draw(negative_, look_.negative, false, look_.opacity, false);
    if (translucent) {
        // glClear obeys the depth mask, so leaving it off would keep this frame's depths in the
        // next one.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // QPainter draws with its own shaders, so the program is released first. The marks ignore
    // depth and also show for atoms hidden behind a lobe.
    program_.release();
    if (!picked_.empty() || atomNames_)
        paintAtomMarks();
}

// The point and the size are both in logical pixels, so no device pixel ratio enters here.
int OrbitalView::atomAt(const QPointF& point) const
{
    if (!orbital_ || !orbital_->molecule)
        return -1;
    return pickAtom(camera_, *orbital_->molecule, orbital_->request.scale, width(), height(), point.x(), point.y());
}

// A click does not change this list by itself; mouseReleaseEvent only emits atomClicked. The list
// is also kept when another orbital is shown.
void OrbitalView::setPickedAtoms(std::vector<int> atoms)
{
    picked_ = std::move(atoms);
    update();
}

void OrbitalView::setAtomNames(bool shown)
{
    atomNames_ = shown;
    update();
}

void OrbitalView::paintAtomMarks()
{
    const OrbitalModel& molecule = *orbital_->molecule;
    const double scale = orbital_->request.scale;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Gives the atom's place in the view, or false when the camera cannot project it or the index
    // is outside the molecule, as a pick kept from a larger molecule may be.
    const auto place = [&](int atom, QPointF& at) {
        double x = 0, y = 0;
        if (atom < 0 || atom >= molecule.atomCount() ||
            !camera_.project(atomPosition(molecule, scale, atom), width(), height(), x, y))
            return false;
        at = QPointF(x, y);
        return true;
    };
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    if (atomNames_) {
        for (int atom = 0; atom < molecule.atomCount(); ++atom) {
            QPointF at;
            if (!place(atom, at))
                continue;
            const QString name = QString::fromStdString(atomName(molecule, atom));
            // Dark text on a light halo reads on the white background and on the lobes.
            const QRectF box = painter.fontMetrics().boundingRect(name).toRectF().translated(at + QPointF(6, -6));
            // The text's bounding box is relative to its baseline start, so the same shift of 6
            // right and 6 up puts the halo behind the name.
            painter.fillRect(box.adjusted(-1, 0, 1, 0), QColor(255, 255, 255, 170));
            painter.setPen(QColor(20, 20, 20));
            painter.drawText(at + QPointF(6, -6), name);
        }
    }
    // The number is the place in the list, not a count of rings drawn: if the second of three
    // atoms cannot be placed, the others still read 1 and 3.
    for (std::size_t i = 0; i < picked_.size(); ++i) {
        QPointF at;
        if (!place(picked_[i], at))
            continue;
        painter.setPen(QPen(QColor(230, 140, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, 9, 9);
        painter.drawText(at + QPointF(10, 14), QString::number(i + 1));
    }
}

void OrbitalView::mousePressEvent(QMouseEvent* event)
{
    lastMouse_ = event->position().toPoint();
    // lastMouse_ moves along with the drag, while this point stays put so that the release can
    // tell a click from a drag.
    pressMouse_ = lastMouse_;
    dragButton_ = event->button();
    setFocus(Qt::MouseFocusReason);
}

// Each move passes on only the step since the last event, because the camera adds the steps up
// itself.
void OrbitalView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint now = event->position().toPoint();
    const QPoint delta = now - lastMouse_;
    lastMouse_ = now;
    if (dragButton_ == Qt::LeftButton)
        camera_.turn(delta.x(), delta.y(), height());
    else if (dragButton_ == Qt::RightButton || dragButton_ == Qt::MiddleButton)
        camera_.pan(delta.x(), delta.y(), width());
    else
        return;
    emit cameraChanged();
    update();
}

// The distance is the sum of the horizontal and vertical steps from the press: 2 and 1 make 3, a
// click, while 2 and 2 make 4, a drag.
void OrbitalView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click, not the end of a turn: it picks the atom under it.
    if (dragButton_ == Qt::LeftButton && (event->position().toPoint() - pressMouse_).manhattanLength() < 4)
        emit atomClicked(atomAt(event->position()));
    dragButton_ = Qt::NoButton;
}

void OrbitalView::wheelEvent(QWheelEvent* event)
{
    // Qt reports 120 for one notch of a usual wheel, the same step as the plus key; a finer device
    // sending 30 zooms by a quarter step.
    camera_.zoom(event->angleDelta().y() / 120.0);
    emit cameraChanged();
    update();
}

void OrbitalView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_R:
    // resetView emits cameraChanged and repaints by itself, so this returns early instead of doing
    // both twice.
    case Qt::Key_Home: resetView(); return;
    case Qt::Key_Plus: camera_.zoom(1.0); break;
    case Qt::Key_Minus: camera_.zoom(-1.0); break;
    case Qt::Key_Left: camera_.turnAbout({0, 1, 0}, -10.0); break;
    case Qt::Key_Right: camera_.turnAbout({0, 1, 0}, 10.0); break;
    case Qt::Key_Up: camera_.turnAbout({1, 0, 0}, -10.0); break;
    case Qt::Key_Down: camera_.turnAbout({1, 0, 0}, 10.0); break;
    // Keys not used here go to the base class, which lets the parent widget have them.
    default: QOpenGLWidget::keyPressEvent(event); return;
    }
    emit cameraChanged();
    update();
}

} // namespace orbiscribe
