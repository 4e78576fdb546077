#include "svg_icon.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QtMath>
#include <memory>

namespace quorvel {

SvgIcon::SvgIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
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

} // namespace

void SvgIcon::paint(QPainter *painter)
{
    const QByteArray source = iconSource(m_name);
    if (source.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // The same icon in the same colour and size shows up on every card and button: it is drawn
    // from the SVG once, and every later item copies the picture.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(qCeil(width() * ratio), qCeil(height() * ratio));
    static QCache<QString, QImage> pictures(4 * 1024 * 1024); // cost in bytes
    const QString key = m_name + QLatin1Char('|') + m_color.name(QColor::HexArgb) + QLatin1Char('|') +
                        QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
    QImage *picture = pictures.object(key);
    if (!picture) {
        auto image = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        {
            QPainter imagePainter(image.get());
            imagePainter.setRenderHint(QPainter::Antialiasing);
            rendererFor(m_name, source, m_color)
                ->render(&imagePainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        image->setDevicePixelRatio(ratio);
        const auto cost = qMax<qsizetype>(1, image->sizeInBytes());
        picture = image.release();
        if (!pictures.insert(key, picture, cost)) {
            // Too large to keep (QCache has deleted it): draw this one straight from the SVG.
            rendererFor(m_name, source, m_color)->render(painter, QRectF(0, 0, width(), height()));
            return;
        }
    }
    painter->drawImage(QRectF(0, 0, width(), height()), *picture);
}

} // namespace quorvel
