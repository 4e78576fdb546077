#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The token screen's small rules: its steps, the new-token page address, the lookup's status
// code, and the messages of a failed check or save.
namespace quorvel {

// The steps in order: "welcome", "make", "paste", "board".
[[nodiscard]] const QStringList &onboardingSteps();
// Their names in the setup steps list.
[[nodiscard]] QString onboardingStepTitle(const QString &step);

// "Back" shows above the first step of the mode (index 0 in first-run mode, 1 in change mode) and
// never on "board".
[[nodiscard]] bool onboardingBackVisible(const QString &step, bool changeMode);

// GitHub's new-token page with the scopes ticked and the token named after this device.
[[nodiscard]] QString newTokenUrl(bool publicOnly, const QString &deviceName,
                                  const QString &webBase = QStringLiteral("https://github.com"));

// The number after "OSStatus " in a lookup's detail text (it may be negative), if there is one.
[[nodiscard]] std::optional<QString> lookupCodeFromDetail(const QString &detail);

// What a check that could not reach GitHub says.
[[nodiscard]] QString checkUnreachableText(bool online);

} // namespace quorvel
