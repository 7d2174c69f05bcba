#pragma once

#include "viewer/SurfaceService.h"
#include "viewer/ViewCamera.h"
#include "viewer/ViewerOutputs.h"

#include <QColor>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPoint>

#include <memory>
#include <vector>

namespace orbiscribe {

// The 3D view: the orbital's two lobes (optionally translucent) and the
// ball-and-stick model, lit as the pictures are (a key light above left of
// the camera, a weaker fill light from the right, the same finishes, linear
// light written out as sRGB), through a small shader set. Left drag turns,
// the wheel zooms, right or middle drag pans, R or Home resets the view.
class OrbitalView : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit OrbitalView(QWidget* parent = nullptr);
    ~OrbitalView() override;

    // Shows a new surface; `frame` puts the camera where the picture's own
    // camera would stand (the first orbital of a file).
    void showOrbital(std::shared_ptr<const ViewedOrbital> orbital, bool frame);
    void setLook(const ViewLook& look);
    void setBackground(const QColor& background);
    void resetView();

    const ViewLook& look() const { return look_; }
    const ViewCamera& camera() const { return camera_; }
    ViewPose pose() const;
    const std::shared_ptr<const ViewedOrbital>& orbital() const { return orbital_; }

    // The atom under a point of the view, or -1.
    int atomAt(const QPointF& point) const;
    // Picked atoms are ringed and numbered in the order picked; names
    // ("C1", "H2") can be written beside every atom.
    void setPickedAtoms(std::vector<int> atoms);
    void setAtomNames(bool shown);
    bool atomNamesShown() const { return atomNames_; }

signals:
    void cameraChanged();
    // A left click (a press and release without a drag) on an atom, or on
    // nothing (-1).
    void atomClicked(int atom);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct GpuMesh {
        QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
        QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
        int indexCount = 0;
    };
    void upload(GpuMesh& gpu, const ViewMesh* mesh);
    void draw(GpuMesh& gpu, const RgbColour& colour, bool vertexColour, float opacity, bool atomFinish);
    double aspect() const;

    ViewLook look_;
    QColor background_{Qt::white};
    ViewCamera camera_;
    std::shared_ptr<const ViewedOrbital> orbital_;
    bool uploadPending_ = false;
    QOpenGLShaderProgram program_;
    GpuMesh positive_;
    GpuMesh negative_;
    GpuMesh structure_;
    void paintAtomMarks();

    QPoint lastMouse_;
    QPoint pressMouse_;
    std::vector<int> picked_;
    bool atomNames_ = false;
    Qt::MouseButton dragButton_ = Qt::NoButton;
};

} // namespace orbiscribe
