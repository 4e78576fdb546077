#include "svg_icon.h"

#include <QCache>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSvgRenderer>
#include <QtMath>
#include <memory>

namespace quorvel {

SvgIcon::SvgIcon(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    setImplicitSize(16, 16);
}

void SvgIcon::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    update();
}

void SvgIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

bool SvgIcon::valid() const
{
    return !iconSource(m_name).isEmpty();
}

QByteArray SvgIcon::iconSource(const QString &name)
{
    static QHash<QString, QByteArray> sources;
    const auto it = sources.constFind(name);
    if (it != sources.constEnd())
        return *it;
    QByteArray data;
    QFile file(QStringLiteral(":/Quorvel/Common/icons/%1.svg").arg(name));
    if (!name.isEmpty() && file.open(QIODevice::ReadOnly))
        data = file.readAll();
    sources.insert(name, data);
    return data;
}

namespace {

// The renderer of an icon in one colour; shared by every size.
QSvgRenderer *rendererFor(const QString &name, const QByteArray &source, const QColor &color)
{
    static QCache<QString, QSvgRenderer> renderers(256);
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb);
    QSvgRenderer *renderer = renderers.object(key);
    if (!renderer) {
        QByteArray coloured = source;
        coloured.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
        if (color.alphaF() < 1.0) {
            coloured.replace("<svg ", QByteArrayLiteral("<svg opacity=\"") +
                                          QByteArray::number(color.alphaF(), 'f', 3) + "\" ");
        }
        renderer = new QSvgRenderer(coloured);
        renderers.insert(key, renderer);
    }
    return renderer;
}

// What names one picture in the cache: the icon, its colour and its size in pixels.
QString pictureKey(const QString &name, const QColor &color, const QSize &pixels)
{
    return name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') +
           QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
}

// The icon drawn at a size in pixels, from the cache of pictures under `key` (pictureKey); shared
// by every item showing it. Null when the set has no such icon.
QImage picture(const QString &key, const QString &name, const QColor &color, const QSize &pixels, qreal ratio)
{
    // With a render thread, nodes are made there while the GUI thread waits; the render threads of
    // two windows may do so at once.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    const QByteArray source = SvgIcon::iconSource(name);
    if (source.isEmpty() || pixels.isEmpty())
        return {};
    static QCache<QString, QImage> pictures(4 * 1024 * 1024); // cost in bytes
    if (const QImage *cached = pictures.object(key))
        return *cached;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        rendererFor(name, source, color)->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    image.setDevicePixelRatio(ratio);
    pictures.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    return image;
}

} // namespace

void SvgIcon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *SvgIcon::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    auto *imageNode = static_cast<QSGImageNode *>(node);
    QQuickWindow *shownIn = window();
    if (!shownIn || width() <= 0 || height() <= 0) {
        delete imageNode;
        m_shownKey.clear();
        return nullptr;
    }
    const qreal ratio = shownIn->effectiveDevicePixelRatio();
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    const QString key = pictureKey(m_name, m_color, pixels);
    if (!imageNode || key != m_shownKey) {
        const QImage image = picture(key, m_name, m_color, pixels, ratio);
        if (image.isNull()) {
            delete imageNode;
            m_shownKey.clear();
            return nullptr;
        }
        if (!imageNode) {
            imageNode = shownIn->createImageNode();
            imageNode->setOwnsTexture(true);
            imageNode->setFiltering(QSGTexture::Linear);
        }
        imageNode->setTexture(shownIn->createTextureFromImage(image));
        m_shownKey = key;
    }
    imageNode->setRect(QRectF(0, 0, width(), height()));
    return imageNode;
}

} // namespace quorvel
