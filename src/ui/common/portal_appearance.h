#pragma once

#include "appearance.h"

#include <QCoroTask>
#include <QDBusVariant>

namespace quorvel {

// Follows the desktop's colour scheme and animation switch through the freedesktop settings
// portal (org.freedesktop.appearance color-scheme, org.gnome.desktop.interface
// enable-animations), live through its SettingChanged signal. Without a portal it stays silent.
class PortalAppearance : public AppearanceSource {
    Q_OBJECT
public:
    explicit PortalAppearance(QObject *parent = nullptr);
    [[nodiscard]] std::optional<bool> prefersDark() const override { return m_dark; }
    [[nodiscard]] std::optional<bool> animationsEnabled() const override { return m_animations; }

    // Reads the current values once and subscribes to changes. Safe to call once.
    QCoro::Task<> start();

    // Applies one setting as the portal reports it; also the seam for tests.
    void applySetting(const QString &nameSpace, const QString &key, const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QCoro::Task<> readOne(QString nameSpace, QString key);

    std::optional<bool> m_dark;
    std::optional<bool> m_animations;
};

} // namespace quorvel
