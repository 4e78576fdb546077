// The shared components as QML uses them: the modal and confirmation dialogs, the switch, the
// avatar's fallback, and the theme following the desktop's appearance.
#include "ui/common/appearance.h"
#include "ui/common/engine_setup.h"
#include "ui/common/format.h"
#include "ui/common/platform.h"
#include "ui/common/portal_appearance.h"
#include "ui/common/theme.h"

#include <QAccessible>
#include <QDBusVariant>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <memory>

using namespace quorvel;

namespace {

// The page the components are tried on.
const QByteArray kPage =
    "import QtQuick\n"
    "import QtQuick.Layouts\n"
    "import Quorvel.Common\n"
    "\n"
    "Window {\n"
    "    width: 900\n"
    "    height: 600\n"
    "    visible: true\n"
    "    property alias confirm: confirm\n"
    "    property alias dialog: dialog\n"
    "\n"
    "    AppButton { objectName: \"behind\"; text: \"Behind\" }\n"
    "    AppSwitch { objectName: \"switch\"; y: 60; label: \"Sync\"; description: \"Your other devices get "
    "it too.\" }\n"
    "    Avatar { objectName: \"avatar\"; y: 100; name: \"jane.doe\"; source: "
    "\"file:///nowhere/avatar.png\"; size: 32 }\n"
    "\n"
    // Buttons made while their strip is hidden, in a layout that has never sized the strip.
    "    ColumnLayout {\n"
    "        y: 200; width: 800\n"
    "        Rectangle {\n"
    "            objectName: \"hiddenRow\"\n"
    "            visible: false\n"
    "            Layout.fillWidth: true\n"
    "            implicitHeight: visible ? row.implicitHeight + 12 : 0\n"
    "            ColumnLayout {\n"
    "                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 6 }\n"
    "                RowLayout {\n"
    "                    id: row\n"
    "                    Layout.fillWidth: true\n"
    "                    Text { text: \"2 changes couldn't sync to GitHub.\"; elide: Text.ElideRight; "
    "Layout.fillWidth: true }\n"
    "                    AppButton { objectName: \"plainSmall\"; variant: \"plain\"; size: \"small\"; "
    "text: \"Review\"; iconName: \"chevron-down\" }\n"
    "                    AppButton { objectName: \"outlineDefault\"; variant: \"outline\"; text: \"Try "
    "again\" }\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "\n"
    "    ModalDialog {\n"
    "        id: dialog\n"
    "        title: \"Several\"\n"
    "        AppButton { objectName: \"first\"; text: \"First\" }\n"
    "        AppButton { objectName: \"second\"; text: \"Second\" }\n"
    "    }\n"
    "    ConfirmDialog {\n"
    "        id: confirm\n"
    "        title: \"Sign out anyway?\"\n"
    "        description: \"3 changes haven't synced to GitHub yet. Signing out deletes them.\"\n"
    "        confirmText: \"Sign out\"\n"
    "    }\n"
    "}\n";

// Depth-first search by object name that also looks inside invisible items. A null start gives
// nullptr.
QQuickItem *find(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = find(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// init reloads the page on a fresh engine and theme for every test, so no test sees another's
// focus, dialog or switch state.
class TestCommonComponents : public QObject {
    Q_OBJECT

    FixedAppearance m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    // Points at the same object that m_root owns; it is not owned here.
    QQuickWindow *m_window = nullptr;

    // Reaches a dialog through the page's alias property of the same name.
    QObject *popup(const char *name) { return m_root->property(name).value<QObject *>(); }
    // Searches the window's content item tree by object name.
    QQuickItem *item(const QString &name) { return find(m_window->contentItem(), name); }

private Q_SLOTS:
    void init()
    {
        m_appearance.set(std::nullopt, false); // no motion: dialogs open and close at once
        m_theme = std::make_unique<Theme>(&m_appearance);
        Theme::provide(m_theme.get());
        m_engine = std::make_unique<QQmlEngine>();
        prepareQmlEngine(*m_engine);
        QQmlComponent component(m_engine.get());
        component.setData(kPage, QUrl(QStringLiteral("qrc:/test/page.qml")));
        // The page's root is a Window, so it doubles as the test window below. QVERIFY2 stops
        // before the cast if creation failed.
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // The root goes before the engine that created it, and the theme goes last.
        m_root.reset();
        m_engine.reset();
        m_theme.reset();
    }

    void confirmationFocusesCancelAndRefusesToCloseWhileBusy()
    {
        QObject *confirm = popup("confirm");
        QMetaObject::invokeMethod(confirm, "open");
        QTRY_VERIFY(confirm->property("opened").toBool());
        QTRY_VERIFY(item(QStringLiteral("cancelButton"))->hasActiveFocus());

        // Busy with an error shown, Escape must be ignored.
        confirm->setProperty("busy", true);
        confirm->setProperty("error", QStringLiteral("Couldn't sign out. Try again."));
        QTest::keyClick(m_window, Qt::Key_Escape);
        // The short wait gives a wrongful close time to happen before the check.
        QTest::qWait(20);
        QVERIFY(confirm->property("opened").toBool());
        QVERIFY(!item(QStringLiteral("dialogCloseButton"))->isEnabled());
        QVERIFY(!item(QStringLiteral("confirmButton"))->isEnabled());
        QVERIFY(!item(QStringLiteral("cancelButton"))->isEnabled());

        // No longer busy, Escape closes the dialog.
        confirm->setProperty("busy", false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!confirm->property("visible").toBool());
        // Closing clears the error.
        QCOMPARE(confirm->property("error").toString(), QString());
    }

    // The dialog must trap Tab focus inside itself.
    void dialogKeepsFocusInsideAndClosesWithTheButton()
    {
        QObject *dialog = popup("dialog");
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem *behind = item(QStringLiteral("behind"));
        // Eight presses are more than the First, Second and close buttons in the dialog. Focus has
        // to wrap without ever reaching the button behind it or being lost.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QVERIFY(!behind->hasActiveFocus());
            QVERIFY(m_window->activeFocusItem());
        }
        QQuickItem *close = item(QStringLiteral("dialogCloseButton"));
        // The close button must be announced as a button named "Close".
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(close);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Close"));
        QCOMPARE(iface->role(), QAccessible::Button);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void buttonShownLateShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain small with icon") << QStringLiteral("plainSmall") << QStringLiteral("Review");
        QTest::newRow("outline without icon")
            << QStringLiteral("outlineDefault") << QStringLiteral("Try again");
    }
    // Buttons are first checked inside the row made while hidden and never sized, then again once
    // shown.
    void buttonShownLateShowsItsWholeText()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QQuickItem *control = item(button);
        QVERIFY(control);
        QQuickItem *label = nullptr;
        QList<QQuickItem *> spinners;
        // Text is matched whether visible or not, so the label is found while the row is hidden. A
        // spinner is any visible item with both running and size properties.
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *i) {
            if (i->inherits("QQuickText") && i->property("text").toString() == text)
                label = i;
            if (i->isVisible() && i->property("running").isValid() && i->property("size").isValid())
                spinners.append(i);
            for (QQuickItem *c : i->childItems())
                look(c);
        };
        look(control);
        QVERIFY(label);
        // Hidden, the button already measures its text: a layout that sizes it before it shows
        // must not be handed the icon's width alone.
        QVERIFY(!control->isVisible());
        // While still hidden, the button's implicit width must already cover its label plus at
        // least 24 px.
        QVERIFY2(control->implicitWidth() >= label->implicitWidth() + 24,
                 qPrintable(QString::number(control->implicitWidth())));

        item(QStringLiteral("hiddenRow"))->setVisible(true);
        QTRY_VERIFY(label->isVisible());
        // Once shown, the label must get its full implicit width and so is not elided.
        QTRY_VERIFY2(
            label->width() >= label->implicitWidth(),
            qPrintable(QStringLiteral("%1 of %2 px").arg(label->width()).arg(label->implicitWidth())));
        QVERIFY(control->width() >= label->implicitWidth() + 24);
        QVERIFY(spinners.isEmpty());

        // Busy: the spinner is made beside the text, and goes again.
        control->setProperty("busy", true);
        spinners.clear();
        look(control);
        // Busy makes exactly one spinner, and the label stays visible beside it.
        QCOMPARE(spinners.size(), 1);
        QVERIFY(label->isVisible());
        control->setProperty("busy", false);
        spinners.clear();
        look(control);
        QVERIFY(spinners.isEmpty());
    }

    void switchFlipsAndSaysSo()
    {
        QQuickItem *sw = item(QStringLiteral("switch"));
        // The switch control itself is 44×24.
        QCOMPARE(sw->width(), 44.0);
        QCOMPARE(sw->height(), 24.0);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          sw->mapToScene(QPointF(sw->width() / 2, sw->height() / 2)).toPoint());
        // One click at its centre turns it on.
        QVERIFY(sw->property("checked").toBool());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sw);
        // Assistive tools see a checkbox named by the label and described by the description, and
        // it reports checked.
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Sync"));
        QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Your other devices get it too."));
        QVERIFY(iface->state().checked);
    }

    void avatarFallsBackToInitials()
    {
        QQuickItem *avatar = item(QStringLiteral("avatar"));
        // The image path cannot load, so the avatar marks itself failed and drops the image.
        QTRY_VERIFY(avatar->property("failed").toBool());
        QVERIFY(!avatar->property("showImage").toBool());
        bool initialsShown = false;
        // Only a visible text reading "JD" counts. That is the initials of jane.doe, one from each
        // part around the dot, in upper case.
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *i) {
            if (i->isVisible() && i->inherits("QQuickText") &&
                i->property("text").toString() == QLatin1String("JD"))
                initialsShown = true;
            for (QQuickItem *c : i->childItems())
                look(c);
        };
        look(avatar);
        QVERIFY(initialsShown);
    }

    void themeFollowsTheDesktopAndTheOverride()
    {
        FixedAppearance desktop;
        Theme theme(&desktop);
        // Dark desktop with animations on gives the dark background and motion.
        desktop.set(true, true);
        QVERIFY(theme.dark());
        QCOMPARE(theme.background(), QColor(0x17191c));
        QVERIFY(!theme.reducedMotion());
        // Light desktop with animations off gives reduced motion and animationMs of 0.
        desktop.set(false, false);
        QVERIFY(!theme.dark());
        QCOMPARE(theme.primary(), QColor(0x2d6cbe));
        QVERIFY(theme.reducedMotion());
        QCOMPARE(theme.animationMs(), 0);
        // A forced dark scheme wins over a light desktop, and an empty string lifts the override.
        theme.setForcedScheme(QStringLiteral("dark"));
        QVERIFY(theme.dark());
        desktop.set(false, false);
        QVERIFY(theme.dark());
        theme.setForcedScheme(QString());
        QVERIFY(!theme.dark());
        // Two different label background colours get the same text colour.
        QCOMPARE(theme.labelColors(QStringLiteral("fff")).text,
                 theme.labelColors(QStringLiteral("8b949e")).text);
    }

    void portalSettings()
    {
        PortalAppearance portal;
        QSignalSpy changed(&portal, &AppearanceSource::changed);
        const auto appearance = QStringLiteral("org.freedesktop.appearance");
        // color-scheme 1 means dark, 2 light and 0 no preference. The value is accepted either
        // wrapped in a QDBusVariant or plain.
        portal.applySetting(appearance, QStringLiteral("color-scheme"),
                            QVariant::fromValue(QDBusVariant(1u)));
        QCOMPARE(portal.prefersDark(), std::optional<bool>(true));
        portal.applySetting(appearance, QStringLiteral("color-scheme"), 2u);
        QCOMPARE(portal.prefersDark(), std::optional<bool>(false));
        portal.applySetting(appearance, QStringLiteral("color-scheme"), 0u);
        QVERIFY(!portal.prefersDark().has_value());
        // The desktop interface's enable-animations setting feeds animationsEnabled.
        portal.applySetting(QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations"), false);
        QCOMPARE(portal.animationsEnabled(), std::optional<bool>(false));
        // accent-color changes nothing the source reports. Five settings applied therefore give
        // only four changed signals.
        portal.applySetting(appearance, QStringLiteral("accent-color"), 5u);
        QCOMPARE(changed.count(), 4);
    }
};

QTEST_MAIN(TestCommonComponents)
#include "test_common_components.moc"
