#pragma once

#include <QObject>
#include <optional>

namespace quorvel {

// Where the system's appearance wishes come from. Each answer is empty while the system has
// not said (or cannot say); the theme then falls back on the application palette.
class AppearanceSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual std::optional<bool> prefersDark() const = 0;
    [[nodiscard]] virtual std::optional<bool> animationsEnabled() const = 0;

Q_SIGNALS:
    void changed();
};

// A source whose answers are set by hand: for tests, the gallery and platforms without a portal.
class FixedAppearance : public AppearanceSource {
    Q_OBJECT
public:
    using AppearanceSource::AppearanceSource;
    [[nodiscard]] std::optional<bool> prefersDark() const override { return m_dark; }
    [[nodiscard]] std::optional<bool> animationsEnabled() const override { return m_animations; }
    void set(std::optional<bool> dark, std::optional<bool> animations)
    {
        m_dark = dark;
        m_animations = animations;
        Q_EMIT changed();
    }

private:
    std::optional<bool> m_dark;
    std::optional<bool> m_animations;
};

} // namespace quorvel
