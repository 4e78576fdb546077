#include "svg_icon.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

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

void SvgIcon::paint(QPainter *painter)
{
    const QByteArray source = iconSource(m_name);
    if (source.isEmpty())
        return;
    // A renderer per icon and colour; icons repeat a lot across a board.
    static QCache<QString, QSvgRenderer> renderers(256);
    const QString key = m_name + QLatin1Char('|') + m_color.name(QColor::HexArgb);
    QSvgRenderer *renderer = renderers.object(key);
    if (!renderer) {
        QByteArray coloured = source;
        coloured.replace("currentColor", m_color.name(QColor::HexRgb).toLatin1());
        if (m_color.alphaF() < 1.0) {
            coloured.replace("<svg ", QByteArrayLiteral("<svg opacity=\"") +
                                          QByteArray::number(m_color.alphaF(), 'f', 3) + "\" ");
        }
        renderer = new QSvgRenderer(coloured);
        renderers.insert(key, renderer);
    }
    renderer->render(painter, QRectF(0, 0, width(), height()));
}

} // namespace quorvel
