/*
 * Writes small looping Lottie animations as JSON text, drawn from painter paths instead of artwork
 * files. A request by name looks up a maker in one table, the maker returns a Scene of layers, and
 * sceneJson turns each layer's shapes and key frames into text. Paths become Lottie outlines in
 * pathShapes, words included, so a player needs no font. The font must therefore be registered
 * with a running QGuiApplication before an animation is asked for, as the tool's main does. Order
 * carries meaning throughout: the first shape in a layer and the first layer in a scene lie on
 * top.
 */
#include "StandInAnimations.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <QtCore/QtMath>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// A 200 × 200 scene of two seconds at 30 frames a second; the players fit it to their box.
constexpr int kFrames = 60;
const QPointF kCentre(100, 100);
constexpr double kWordSize = 26;
// The middle of the word's outline, not its baseline, because wordPath centres the bounding box on
// this height.
constexpr double kWordY = 178;

const QColor kBlue(0x1E, 0x88, 0xE5);
const QColor kDeepBlue(0x15, 0x65, 0xC0);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kDeepGreen(0x2E, 0x7D, 0x32);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kGrey(0x78, 0x90, 0x9C);
const QColor kBrown(0x8D, 0x6E, 0x63);
const QColor kDarkBrown(0x5D, 0x40, 0x37);

// QString::number ignores the locale, so the decimal sign is a point and the result is valid JSON.
QString num(double value) { return QString::number(value, 'f', 2); }

// Lottie takes colour parts from 0 to 1: kBlue (0x1E, 0x88, 0xE5) becomes [0.118,0.533,0.898,1].
// The last part is fixed, so the alpha of the given colour is dropped.
QString colour(QColor c)
{
    return u"["_s + QString::number(c.redF(), 'f', 3) + u',' + QString::number(c.greenF(), 'f', 3) + u',' +
           QString::number(c.blueF(), 'f', 3) + u",1]"_s;
}

QString point(QPointF p) { return u"["_s + num(p.x()) + u',' + num(p.y()) + u']'; }

// ---- animated values

struct Key {
    // Counted from the start of the loop, up to kFrames.
    int frame = 0;
    QString value; // a JSON array
};

enum class Ease { inOut, linear };

// The value is pasted in unquoted, so it must already be JSON: a bare number or an array.
QString still(const QString &value) { return u"{\"a\":0,\"k\":"_s + value + u'}'; }

// One-dimensional values (rotation, opacity) take their easing as arrays, the others as numbers.
QString moving(const std::vector<Key> &keys, bool oneDimension, Ease ease)
{
    // The "o" handle shapes how a key is left and the "i" handle how the next is reached. Eased
    // motion uses (0.55, 0) and (0.45, 1), slow at both ends; linear uses (0, 0) and (1, 1), which
    // is a straight line.
    const QString in = ease == Ease::linear ? u"1"_s : u"0.45"_s;
    const QString inY = u"1"_s;
    const QString out = ease == Ease::linear ? u"0"_s : u"0.55"_s;
    const QString outY = u"0"_s;
    const auto wrap = [oneDimension](const QString &v) { return oneDimension ? u'[' + v + u']' : v; };
    QStringList frames;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        QString frame = u"{\"t\":"_s + QString::number(keys[i].frame) + u",\"s\":"_s + keys[i].value;
        // The last key gets no handles, as no stretch of motion follows it.
        if (i + 1 < keys.size()) {
            frame += u",\"i\":{\"x\":"_s + wrap(in) + u",\"y\":"_s + wrap(inY) + u"},\"o\":{\"x\":"_s + wrap(out) +
                     u",\"y\":"_s + wrap(outY) + u'}';
        }
        frames << frame + u'}';
    }
    return u"{\"a\":1,\"k\":["_s + frames.join(u',') + u"]}"_s;
}

QString one(double v) { return u'[' + num(v) + u']'; }
QString three(QPointF p) { return u'[' + num(p.x()) + u',' + num(p.y()) + u",0]"_s; }
// Scale is in percent, so 100 is natural size; the third part is the unused depth.
QString scale3(double s) { return u'[' + num(s) + u',' + num(s) + u",100]"_s; }

// A value that goes out and back once a loop.
std::vector<Key> there(const QString &from, const QString &to)
{
    // Keys fall at frames 0, 30 and 60. The first and last values are equal, so the loop restarts
    // without a jump.
    return {{0, from}, {kFrames / 2, to}, {kFrames, from}};
}

// ---- shapes

QString group(QStringList items)
{
    // Lottie expects a group's transform as its last item. This one changes nothing, because all
    // movement is done by the layer.
    items << u"{\"ty\":\"tr\",\"p\":{\"a\":0,\"k\":[0,0]},\"a\":{\"a\":0,\"k\":[0,0]},\"s\":{\"a\":0,\"k\":[100,100]},"
             "\"r\":{\"a\":0,\"k\":0},\"o\":{\"a\":0,\"k\":100}}"_s;
    return u"{\"ty\":\"gr\",\"it\":["_s + items.join(u',') + u"]}"_s;
}

// Rule 1 is non-zero winding. A paint applies to the paths before it in its group, which is why
// callers append it after the outlines.
QString fill(QColor c) { return u"{\"ty\":\"fl\",\"c\":"_s + still(colour(c)) + u",\"o\":{\"a\":0,\"k\":100},\"r\":1}"_s; }

QString stroke(QColor c, double width)
{
    // Caps and joins of kind 2 are round, so open lines end in half discs that reach half the
    // width past their end points.
    return u"{\"ty\":\"st\",\"c\":"_s + still(colour(c)) + u",\"o\":{\"a\":0,\"k\":100},\"w\":"_s + still(num(width)) +
           u",\"lc\":2,\"lj\":2,\"ml\":4}"_s;
}

// Each subpath of a painter path as one Lottie path: its points with the tangents of the
// curves that leave and reach them.
QStringList pathShapes(const QPainterPath &path, bool closed)
{
    QStringList shapes;
    // Three lists kept in step: entry k of ins and outs holds the tangents of vertex k. Whatever
    // adds or removes a vertex must do the same to all three.
    std::vector<QPointF> vertices, ins, outs;
    const auto flush = [&] {
        // A subpath of a single point has nothing to draw and is dropped.
        if (vertices.size() >= 2) {
            // A closed painter path repeats its start as its last point, while Lottie closes the
            // path itself. The duplicate is removed after its incoming tangent is handed to the
            // first vertex, or the final curve would lose its shape. A circle of one move and four
            // curves thus yields four vertices, not five.
            if (closed && vertices.size() > 2 && QLineF(vertices.front(), vertices.back()).length() < 0.01) {
                ins.front() = ins.back();
                vertices.pop_back();
                ins.pop_back();
                outs.pop_back();
            }
            QStringList v, i, o;
            for (std::size_t k = 0; k < vertices.size(); ++k) {
                v << point(vertices[k]);
                i << point(ins[k]);
                o << point(outs[k]);
            }
            shapes << u"{\"ty\":\"sh\",\"ks\":{\"a\":0,\"k\":{\"c\":"_s + (closed ? u"true"_s : u"false"_s) + u",\"v\":["_s +
                          v.join(u',') + u"],\"i\":["_s + i.join(u',') + u"],\"o\":["_s + o.join(u',') + u"]}}}"_s;
        }
        vertices.clear();
        ins.clear();
        outs.clear();
    };
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        if (e.isMoveTo()) {
            flush();
            vertices.push_back(e);
            ins.emplace_back();
            outs.emplace_back();
        } else if (e.isLineTo()) {
            vertices.push_back(e);
            ins.emplace_back();
            outs.emplace_back();
        } else if (e.isCurveTo() && k + 2 < path.elementCount()) {
            // A cubic curve takes three elements: two control points and the end. The loop skips
            // the two that are read ahead here.
            const QPointF first = e;
            const QPointF second = path.elementAt(k + 1);
            const QPointF end = path.elementAt(k + 2);
            k += 2;
            // Lottie tangents are relative to their own vertex. For the bell's first curve, from
            // (64, 130) by (76, 118) and (70, 56) to (100, 52), the start leaves by (12, -12) and
            // the end is reached by (-30, 4).
            outs.back() = first - vertices.back();
            vertices.push_back(end);
            ins.push_back(second - end);
            outs.emplace_back();
        }
    }
    // Subpaths are written when the next one begins, so the last needs its own call.
    flush();
    return shapes;
}

QString filled(const QPainterPath &path, QColor c) { return group(pathShapes(path, true) << fill(c)); }
// Pass false for lines and arcs, otherwise the stroke also joins the end back to the start.
QString outlined(const QPainterPath &path, QColor c, double width, bool closed = true)
{
    return group(pathShapes(path, closed) << stroke(c, width));
}

QPainterPath rounded(const QRectF &box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

QPainterPath polygon(const QList<QPointF> &points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QPainterPath line(QPointF from, QPointF to)
{
    QPainterPath path(from);
    path.lineTo(to);
    return path;
}

// The word as outlines, centred on a point.
QPainterPath wordPath(const QString &text, double pixelSize, QPointF centre)
{
    // Asked for by family name; if that family is not registered, Qt substitutes another and the
    // outlines change with it.
    QFont font(u"Vazirmatn"_s);
    font.setPixelSize(int(pixelSize));
    font.setWeight(QFont::Bold);
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    const QRectF box = path.boundingRect();
    // The text was laid out from a baseline at the origin, so its box sits off centre. Moving the
    // box's middle onto the point centres the visible outline whatever letters it has.
    return QTransform::fromTranslate(centre.x() - box.center().x(), centre.y() - box.center().y()).map(path);
}

// ---- layers

struct Layer {
    // Drawn in scene coordinates unless the layer is placed by its position keys, as the raindrops
    // and the moving sheet are.
    QStringList shapes;
    // The point about which the layer turns and scales, and the point that the position keys
    // place.
    QPointF pivot = kCentre;
    std::vector<Key> position; // where the pivot is; empty: at rest
    std::vector<Key> rotation;
    std::vector<Key> scale;
    std::vector<Key> opacity;
    // One easing serves all the moving values of the layer.
    Ease ease = Ease::inOut;
};

QString layerJson(const Layer &layer, int index)
{
    const QString anchor = still(three(layer.pivot));
    // At rest the position equals the anchor, so the two cancel out and the shapes stay where they
    // were drawn.
    const QString position = layer.position.empty() ? anchor : moving(layer.position, false, layer.ease);
    const QString rotation = layer.rotation.empty() ? still(u"0"_s) : moving(layer.rotation, true, layer.ease);
    const QString scale = layer.scale.empty() ? still(scale3(100)) : moving(layer.scale, false, layer.ease);
    const QString opacity = layer.opacity.empty() ? still(u"100"_s) : moving(layer.opacity, true, layer.ease);
    return u"{\"ddd\":0,\"ind\":"_s + QString::number(index) + u",\"ty\":4,\"nm\":\"part "_s + QString::number(index) +
           u"\",\"sr\":1,\"ks\":{\"o\":"_s + opacity + u",\"r\":"_s + rotation + u",\"p\":"_s + position +
           u",\"a\":"_s + anchor + u",\"s\":"_s + scale + u"},\"ao\":0,\"shapes\":["_s + layer.shapes.join(u',') +
           u"],\"ip\":0,\"op\":"_s + QString::number(kFrames) + u",\"st\":0,\"bm\":0}"_s;
}

// One animation before it is written out; an empty word means that no caption layer is added.
struct Scene {
    std::vector<Layer> layers; // the first is drawn on top
    QString word;
    QColor wordColour;
};

QByteArray sceneJson(const QString &name, const Scene &scene)
{
    // Copied because the caption is appended as a further layer, beneath the others.
    std::vector<Layer> layers = scene.layers;
    if (!scene.word.isEmpty())
        layers.push_back({{filled(wordPath(scene.word, kWordSize, {100, kWordY}), scene.wordColour)}});
    QStringList texts;
    for (std::size_t i = 0; i < layers.size(); ++i)
        texts << layerJson(layers[i], int(i) + 1);
    // The name goes into the JSON as it stands, so it must hold no quotes or backslashes.
    return (u"{\"v\":\"5.7.4\",\"fr\":30,\"ip\":0,\"op\":"_s + QString::number(kFrames) +
            u",\"w\":200,\"h\":200,\"nm\":\""_s + name + u"\",\"ddd\":0,\"assets\":[],\"layers\":["_s + texts.join(u',') +
            u"]}"_s)
        .toUtf8();
}

// A move there and back, as the pivot's place.
std::vector<Key> sway(QPointF pivot, QPointF by)
{
    // The front sheet of copyScene goes from (105, 96) to (117, 108) and back.
    return there(three(pivot), three(pivot + by));
}

// A move from one place to another that starts again at the first; `phase` (0 to 1) is
// where in its path the loop begins, so that several move one after another.
void travel(Layer &layer, QPointF from, QPointF to, double phase)
{
    const auto at = [&](double share) { return three(from + (to - from) * share); };
    // The frame at which the end of the path is reached. With phase 1/3 a drop falling from 122 to
    // 158 starts at 134, arrives at frame 40, is back at 122 on frame 41 and reaches 134 again at
    // frame 60, where the loop joins. Opacity falls to 0 by the arrival, which hides the jump
    // back.
    const int arrive = int(kFrames * (1 - phase));
    // Easing would slow the layer at the loop's joint, which lies in the middle of its path. This
    // call replaces any easing, position and opacity set on the layer earlier.
    layer.ease = Ease::linear;
    layer.position = {{0, at(phase)}, {arrive, at(1)}, {arrive + 1, at(0)}, {kFrames, at(phase)}};
    layer.opacity = {{0, one(100 * (1 - phase))}, {arrive, one(0)}, {arrive + 1, one(100)}, {kFrames, one(100 * (1 - phase))}};
}

// ---- the pictures the scenes are made of

// A bin: its body with slits, and its lid (a layer of its own, so that it can lift).
std::pair<Layer, Layer> bin(QColor body)
{
    const QColor slit = body.lighter(160);
    // Within a layer the first shape lies on top.
    Layer can{{filled(rounded({80, 90, 8, 50}, 4), slit), filled(rounded({96, 90, 8, 50}, 4), slit),
               filled(rounded({112, 90, 8, 50}, 4), slit), filled(polygon({{64, 78}, {136, 78}, {128, 152}, {72, 152}}), body)}};
    Layer lid{{filled(rounded({56, 62, 88, 12}, 5).united(rounded({86, 52, 28, 14}, 5)), body.darker(115))}};
    // The lower left corner of the lid's rim, which acts as the hinge.
    lid.pivot = {56, 74};
    return {can, lid};
}

Scene deleting(const QString &word)
{
    auto [can, lid] = bin(kRed);
    // Negative angles turn against the clock, so the end opposite the hinge rises.
    lid.rotation = there(one(0), one(-32));
    return {{lid, can}, word, kRed};
}

QPainterPath sheet(const QRectF &box)
{
    return rounded(box, 6);
}

QStringList sheetShapes(const QRectF &box, QColor paper)
{
    QStringList shapes{filled(sheet(box), paper)};
    // The lines must stand out from the paper: the pale sheet of copyScene has a lightness of 238
    // and gets grey lines, kBlue has about 129 and gets white ones.
    const QColor ink = paper.lightness() > 160 ? kGrey : QColor(Qt::white);
    for (int row = 0; row < 3; ++row) {
        const double y = box.top() + 18 + row * 14;
        // Put in front of the paper in the list, since the paper would otherwise cover the lines.
        // They lie 18, 32 and 46 below the top, so a box must be taller than that.
        shapes.prepend(outlined(line({box.left() + 12, y}, {box.right() - 12, y}), ink, 4, false));
    }
    return shapes;
}

QPainterPath logoPath()
{
    return rounded({25, 25, 150, 150}, 34);
}

Layer logo()
{
    const QColor white(Qt::white);
    // Listed from top to bottom, with the tile last. The tile is centred on (100, 100), the
    // default pivot, so logoRoll can turn and move the mark without setting one.
    Layer layer{{outlined(line({100, 45}, {100, 117}), white, 6, false), outlined(rounded({68, 45, 64, 72}, 6), white, 7),
                 filled(circle({92, 84}, 4).united(circle({108, 84}, 4)), white),
                 filled(wordPath(u"دراونل"_s, 30, {100, 148}), white), filled(logoPath(), kDeepBlue)}};
    return layer;
}

QPainterPath cloud()
{
    // United into one outline, so the parts show no seams.
    return circle({70, 92}, 24).united(circle({102, 76}, 32)).united(circle({134, 92}, 22)).united(rounded({48, 88, 108, 30}, 15));
}

QPainterPath drop(QPointF at)
{
    // The given point lies inside the drop: the tip is 10 above it and the round end reaches 13
    // below.
    return circle(at + QPointF(0, 6), 7).united(polygon({at + QPointF(-6.5, 4), at + QPointF(0, -10), at + QPointF(6.5, 4)}));
}

QPainterPath arc(QPointF centre, double radius, double start, double sweep)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // Angles are in degrees, against the clock from three o'clock. Without this move, arcTo would
    // first draw a line from the path's origin to the arc.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    return path;
}

QPainterPath star(QPointF at, double size)
{
    // Four points at the full size, with notches between them at 0.28 of it on each axis; a size
    // of 20 puts the notches 5.6 out.
    return polygon({at + QPointF(0, -size), at + QPointF(size * 0.28, -size * 0.28), at + QPointF(size, 0),
                    at + QPointF(size * 0.28, size * 0.28), at + QPointF(0, size), at + QPointF(-size * 0.28, size * 0.28),
                    at + QPointF(-size, 0), at + QPointF(-size * 0.28, -size * 0.28)});
}

QPainterPath box()
{
    return rounded({50, 98, 100, 56}, 6).united(rounded({44, 84, 112, 18}, 5));
}

// ---- the scenes

Scene cloudScene()
{
    Scene scene{{{{filled(cloud(), kGrey)}}}, u"باران"_s, kBlue};
    const double xs[] = {76, 100, 124};
    for (int i = 0; i < 3; ++i) {
        Layer rain{{filled(drop({xs[i], 0}), kBlue)}};
        // The drop is drawn around this point at the top of the scene, and the position keys carry
        // it to its real height.
        rain.pivot = {xs[i], 0};
        // The divisor must be a floating-point number: i / 3 in integers would be 0 for all three
        // drops, and they would fall together.
        travel(rain, {xs[i], 122}, {xs[i], 158}, i / 3.0);
        // Added after the cloud and so behind it. A drop's tip starts at 112, hidden by the
        // cloud's lower edge at 118.
        scene.layers.push_back(rain);
    }
    return scene;
}

Scene afterRainScene()
{
    const QColor bands[] = {kRed, kAmber, kGreen, kBlue};
    Layer rainbow;
    // Radii of 70, 59, 48 and 37 with strokes 9 wide leave a gap of 2 between the bands.
    for (int i = 0; i < 4; ++i)
        rainbow.shapes << outlined(arc({100, 140}, 70 - i * 11, 0, 180), bands[i], 9, false);
    rainbow.pivot = {100, 140};
    // Grows from the middle of its base to full size by frame 30, then holds so that the finished
    // picture can be seen. The sun rises over the same frames, from behind the bands.
    rainbow.scale = {{0, scale3(40)}, {30, scale3(100)}, {kFrames, scale3(100)}};
    Layer sun{{filled(circle({150, 50}, 16), kAmber)}};
    sun.pivot = {150, 50};
    sun.position = {{0, three({150, 120})}, {30, three({150, 50})}, {kFrames, three({150, 50})}};
    return {{rainbow, sun}, u"پس از باران"_s, kGreen};
}

Scene bellScene()
{
    QPainterPath body;
    body.moveTo(64, 130);
    // The two curves mirror each other about x = 100; change them as a pair to keep the bell even.
    body.cubicTo(76, 118, 70, 56, 100, 52);
    body.cubicTo(130, 56, 124, 118, 136, 130);
    body.closeSubpath();
    Layer bell{{filled(body.united(rounded({58, 126, 84, 12}, 6)).united(circle({100, 50}, 8)), kAmber),
                filled(circle({100, 146}, 10), kOrange)}};
    // Near the top of the bell, so it swings as if hung. The clapper is in the same layer and
    // swings with it.
    bell.pivot = {100, 44};
    // Two full swings in a loop, ending at the starting angle.
    bell.rotation = {{0, one(-18)}, {15, one(18)}, {30, one(-18)}, {45, one(18)}, {kFrames, one(-18)}};
    return {{bell}, {}, {}};
}

Scene copyScene()
{
    // The grey edge is listed first so that it lies over the pale paper.
    Layer back{QStringList{outlined(sheet({52, 34, 70, 92}), kGrey, 4)} + sheetShapes({52, 34, 70, 92}, QColor(0xEC, 0xEF, 0xF1))};
    Layer front{sheetShapes({70, 50, 70, 92}, kBlue)};
    // The middle of the front sheet. The sway starts from this same point, so the sheet begins
    // where it was drawn.
    front.pivot = {105, 96};
    front.position = sway({105, 96}, {12, 12});
    return {{front, back}, u"کپی"_s, kBlue};
}

Scene nightScene()
{
    // Shown in the night appearance: the moon, and stars that twinkle.
    Layer moon{{filled(circle({92, 104}, 66).subtracted(circle({128, 80}, 56)), QColor(0xFF, 0xD5, 0x4F))}};
    moon.rotation = there(one(-8), one(8));
    Layer first{{filled(star({150, 54}, 20), QColor(0xFF, 0xEE, 0x58))}};
    first.opacity = there(one(100), one(20));
    Layer second{{filled(star({160, 126}, 13), QColor(0xFF, 0xEE, 0x58))}};
    // The reverse of the first star, so one brightens while the other fades.
    second.opacity = there(one(20), one(100));
    return {{first, second, moon}, {}, {}};
}

Scene dayScene()
{
    // Shown in the day appearance: the sun with turning rays.
    Layer rays;
    for (int i = 0; i < 8; ++i) {
        // The calls apply to a point in reverse order: the ray is moved so that the scene's centre
        // is at the origin, turned, and moved back.
        const QPainterPath ray = QTransform().translate(100, 100).rotate(i * 45).translate(-100, -100).map(rounded({93, 10, 14, 34}, 7));
        rays.shapes << filled(ray, kOrange);
    }
    // The eight rays stand 45 degrees apart, so an eighth of a turn already looks like the start
    // and the loop shows no joint. Linear easing keeps the turning from pausing at each restart.
    rays.rotation = {{0, one(0)}, {kFrames, one(45)}};
    rays.ease = Ease::linear;
    Layer core{{filled(circle(kCentre, 44), kAmber)}};
    return {{core, rays}, {}, {}};
}

Scene emptyChatScene()
{
    Layer bubble{{outlined(rounded({38, 40, 124, 84}, 24).united(polygon({{58, 118}, {84, 118}, {52, 146}})), kBlue, 6)}};
    Scene scene{{bubble}, u"پیامی نیست"_s, kBlue};
    for (int i = 0; i < 3; ++i) {
        // The floating-point 72.0 also keeps the braces valid, as they refuse a narrowing
        // conversion from a computed int. The dots stand at 72, 100 and 128, even about the
        // middle.
        Layer dot{{filled(circle({72.0 + i * 28, 82}, 9), kBlue)}};
        const int at = i * 15;
        // Each dot lights up 15 frames after the one before. The second stays at 30 until frame
        // 15, is full at 25, and is back at 30 from frame 35 to the end.
        dot.opacity = {{0, one(30)}, {at, one(30)}, {at + 10, one(100)}, {at + 20, one(30)}, {kFrames, one(30)}};
        scene.layers.insert(scene.layers.begin(), dot);
    }
    return scene;
}

Scene emptyBinScene()
{
    // The bin shakes with its lid open, both turning about the bin's foot.
    const QPainterPath openLid = QTransform().translate(56, 74).rotate(-38).translate(-56, -74).map(
        rounded({56, 62, 88, 12}, 5).united(rounded({86, 52, 28, 14}, 5)));
    // Only the body is taken from bin(). The lid is drawn already open in the same layer, in the
    // shade bin() would give it, so both shake as one piece.
    Layer shaking{QStringList{filled(openLid, kGrey.darker(115))} + bin(kGrey).first.shapes};
    shaking.pivot = {100, 152};
    // Shakes in the first half of the loop and stands upright in the second.
    shaking.rotation = {{0, one(-7)}, {10, one(7)}, {20, one(-7)}, {30, one(0)}, {kFrames, one(0)}};
    return {{shaking}, u"سطل خالی"_s, kGrey};
}

Scene excelScene()
{
    Layer sheetLayer{{outlined(line({84, 40}, {84, 140}), Qt::white, 4, false), outlined(line({118, 40}, {118, 140}), Qt::white, 4, false),
                      outlined(line({56, 74}, {146, 74}), Qt::white, 4, false), outlined(line({56, 108}, {146, 108}), Qt::white, 4, false),
                      filled(rounded({54, 30, 96, 116}, 10), kDeepGreen)}};
    Layer badge{{outlined(line({46, 62}, {74, 96}), Qt::white, 7, false), outlined(line({74, 62}, {46, 96}), Qt::white, 7, false),
                 filled(rounded({34, 52, 52, 54}, 8), QColor(0x1B, 0x5E, 0x20))}};
    // The middle of the badge, so it swells evenly on all sides.
    badge.pivot = {60, 79};
    badge.scale = there(scale3(90), scale3(112));
    return {{badge, sheetLayer}, u"اکسل"_s, kGreen};
}

Scene guitarScene()
{
    Layer guitar{{filled(rounded({96, 136, 8, 14}, 3), kDarkBrown), filled(circle({100, 108}, 11), kDarkBrown),
                  filled(rounded({94, 22, 12, 64}, 4).united(rounded({89, 12, 22, 18}, 5)), QColor(0x6D, 0x4C, 0x41)),
                  filled(circle({100, 120}, 32).united(circle({100, 84}, 24)), kOrange)}};
    // The lowest point of the body: its circle centred at 120 with radius 32 ends at 152.
    guitar.pivot = {100, 152};
    guitar.rotation = there(one(-8), one(8));
    return {{guitar}, u"فایلی نیست"_s, kOrange};
}

Scene logOutScene()
{
    Layer door{{filled(circle({98, 96}, 5), kBrown), outlined(rounded({48, 40, 62, 112}, 6), kBrown, 7)}};
    QPainterPath head = polygon({{148, 80}, {170, 96}, {148, 112}});
    Layer arrow{{outlined(line({104, 96}, {152, 96}), kRed, 9, false), filled(head, kRed)}};
    // The layer keeps the default pivot, so the sway must start from kCentre for the arrow to
    // begin where it was drawn.
    arrow.position = sway(kCentre, {14, 0});
    return {{arrow, door}, u"خروج"_s, kRed};
}

Scene resetScene()
{
    // A ring turning against the clock, its arrow head along the ring's end.
    const double end = qDegreesToRadians(60.0 + 290.0);
    // The ring starts at 60 degrees and sweeps 290, so it ends at 350. The sine is subtracted
    // because y grows downwards, which puts the tip at about (145.3, 100).
    const QPointF tip(100 + 46 * std::cos(end), 92 - 46 * std::sin(end));
    // The direction in which the ring runs on at its end, with the outward direction below it. The
    // head reaches 16 ahead along the first and 13 to each side along the second.
    const QPointF along(-std::sin(end), -std::cos(end));
    const QPointF across(std::cos(end), -std::sin(end));
    Layer turn{{filled(polygon({tip + along * 16, tip + across * 13, tip - across * 13}), kOrange),
                outlined(arc({100, 92}, 46, 60, 290), kOrange, 11, false)}};
    turn.pivot = {100, 92};
    turn.rotation = {{0, one(0)}, {kFrames, one(-360)}};
    turn.ease = Ease::linear;
    return {{turn}, u"بازنشانی"_s, kOrange};
}

// A sheet that goes into a box or a bin, or comes out of it.
Scene sheetMoving(bool intoBox, bool out, const QString &word, QColor colour)
{
    Layer front;
    Layer lid;
    if (intoBox) {
        front = Layer{{filled(rounded({84, 116, 32, 10}, 4), Qt::white), filled(box(), kBrown)}};
    } else {
        auto [can, binLid] = bin(kGrey);
        // A layer takes its rotation only as keys, so two equal ones hold the lid open.
        binLid.rotation = {{0, one(-36)}, {kFrames, one(-36)}};
        front = can;
        lid = binLid;
    }
    Layer paper{sheetShapes({76, 0, 48, 60}, kBlue)};
    paper.pivot = {100, 30};
    // The sheet is 60 high, so centred at 112 it spans 82 to 142, almost wholly behind the front
    // layer. Centred at 40 it ends at 70, clear of both the box and the bin.
    const QPointF inside(100, 112);
    const QPointF above(100, 40);
    travel(paper, out ? inside : above, out ? above : inside, 0);
    // Has to come after travel, which writes an opacity of its own that fades towards the arrival.
    if (out) // rising out, it shows more as it climbs
        paper.opacity = {{0, one(0)}, {12, one(100)}, {kFrames - 1, one(100)}, {kFrames, one(0)}};
    std::vector<Layer> layers{front};
    // The lid has shapes only in the bin's case; an empty layer is not added for the box.
    if (!lid.shapes.isEmpty())
        layers.insert(layers.begin(), lid);
    // Last, so that the box or bin covers the sheet as it goes in or out.
    layers.push_back(paper);
    return {layers, word, colour};
}

Scene logoRoll(bool falling)
{
    Layer mark = logo();
    if (falling) {
        // Starts with the tile's lower edge at -5, just out of sight, lands at frame 24, bounces
        // up by 16 and is at rest from frame 44.
        mark.position = {{0, three({100, -80})}, {24, three(kCentre)}, {34, three({100, 84})}, {44, three(kCentre)}, {kFrames, three(kCentre)}};
    } else {
        mark.rotation = {{0, one(0)}, {kFrames, one(360)}};
        mark.ease = Ease::linear;
    }
    return {{mark}, {}, {}};
}

using SceneMaker = std::function<Scene()>;

// Holds makers, not finished scenes, so a scene is built only when its name is asked for. The
// table itself is filled on the first call and shared after that. Its keys also become the file
// names in the asset archive.
const std::map<QString, SceneMaker> &scenes()
{
    static const std::map<QString, SceneMaker> all{
        {u"anim_after_rain"_s, afterRainScene},
        {u"anim_archive"_s, [] { return sheetMoving(true, false, u"بایگانی"_s, kBrown); }},
        {u"anim_bell"_s, bellScene},
        {u"anim_cloud"_s, cloudScene},
        {u"anim_copy"_s, copyScene},
        {u"anim_day_night"_s, nightScene},
        {u"anim_delete"_s, [] { return deleting(u"حذف"_s); }},
        {u"anim_delete_channel"_s, [] { return deleting(u"حذف کانال"_s); }},
        {u"anim_delete_district"_s, [] { return deleting(u"حذف محله"_s); }},
        {u"anim_delete_forever"_s, [] { return deleting(u"حذف دائمی"_s); }},
        {u"anim_delete_from_channel"_s, [] { return deleting(u"حذف از کانال"_s); }},
        {u"anim_delete_from_shelf"_s, [] { return deleting(u"حذف از کمد"_s); }},
        {u"anim_delete_hashtag"_s, [] { return deleting(u"حذف برچسب"_s); }},
        {u"anim_delete_shelf"_s, [] { return deleting(u"حذف کمد"_s); }},
        {u"anim_delete_user"_s, [] { return deleting(u"حذف کاربر"_s); }},
        {u"anim_empty_chat"_s, emptyChatScene},
        {u"anim_empty_recyclebin"_s, emptyBinScene},
        {u"anim_excel"_s, excelScene},
        {u"anim_guitar"_s, guitarScene},
        {u"anim_log_out"_s, logOutScene},
        {u"anim_logo_roll"_s, [] { return logoRoll(false); }},
        {u"anim_logo_roll_down"_s, [] { return logoRoll(true); }},
        {u"anim_night_day"_s, dayScene},
        {u"anim_reset"_s, resetScene},
        {u"anim_restore"_s, [] { return sheetMoving(false, true, u"بازگردانی"_s, kBlue); }},
        {u"anim_unarchive"_s, [] { return sheetMoving(true, true, u"از بایگانی"_s, kBrown); }},
    };
    return all;
}

} // namespace

// The names come out sorted, in the order of the map's keys, so the archive's entries keep the
// same order from run to run.
QStringList standInAnimationNames()
{
    QStringList names;
    for (const auto &[name, make] : scenes())
        names << name;
    return names;
}

// Builds the scene afresh at each call; an unknown name gives an empty array.
QByteArray standInAnimation(const QString &name)
{
    const auto found = scenes().find(name);
    return found == scenes().end() ? QByteArray() : sceneJson(name, found->second());
}

} // namespace dv
