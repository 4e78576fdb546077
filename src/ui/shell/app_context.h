#pragma once

#include "changes/board_mutations.h"
#include "github/connectivity_monitor.h"
#include "shell/external_links.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/onboarding/onboarding_model.h"
#include "ui/settings/sign_out_model.h"
#include "ui/settings/token_sync_model.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/content_views.h"
#include "ui/shell/sidebar_model.h"
#include "ui/support/support_model.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The board view's document in the content area, and the card panel's.
inline constexpr auto kBoardViewUrl = "qrc:/Quorvel/Shell/BoardSlot.qml";
inline constexpr auto kCardPanelUrl = "qrc:/Quorvel/CardPanel/CardPanel.qml";

// What the main window reads under `app`: the interface's objects, each with its own type, and the
// views of an open board, which other modules provide. Typed, so that QML's tools check every use and the
// QML script compiler turns the bindings that read them into C++. The program sets it up once;
// tests and the gallery put their own objects in.
class AppContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(quorvel::AppShell *shell READ shell NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::SelectionState *selection READ selection NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::ConnectivityMonitor *connectivity READ connectivity NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::SidebarModel *sidebar READ sidebar NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::OnboardingModel *onboarding READ onboarding NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::TokenSyncModel *tokenSync READ tokenSync NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::SignOutModel *signOut READ signOut NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::ExternalLinks *links READ links NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::BoardViewModel *board READ board NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::BoardMutations *mutations READ mutations NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::CardPanelViewModel *cardPanel READ cardPanel NOTIFY objectsChanged)
    Q_PROPERTY(quorvel::SupportModel *support READ support NOTIFY objectsChanged)
    // The views of an open board, each a document with its view-model, loaded by URL so that the
    // shell's module stands without theirs; and the card panel's document.
    Q_PROPERTY(quorvel::ContentViews *views READ views CONSTANT)
    Q_PROPERTY(QString cardPanelUrl READ cardPanelUrl WRITE setCardPanelUrl NOTIFY urlsChanged)
public:
    using QObject::QObject;

    [[nodiscard]] AppShell *shell() const { return m_shell; }
    [[nodiscard]] SelectionState *selection() const { return m_selection; }
    [[nodiscard]] ConnectivityMonitor *connectivity() const { return m_connectivity; }
    [[nodiscard]] SidebarModel *sidebar() const { return m_sidebar; }
    [[nodiscard]] OnboardingModel *onboarding() const { return m_onboarding; }
    [[nodiscard]] TokenSyncModel *tokenSync() const { return m_tokenSync; }
    [[nodiscard]] SignOutModel *signOut() const { return m_signOut; }
    [[nodiscard]] ExternalLinks *links() const { return m_links; }
    [[nodiscard]] BoardViewModel *board() const { return m_board; }
    [[nodiscard]] BoardMutations *mutations() const { return m_mutations; }
    [[nodiscard]] CardPanelViewModel *cardPanel() const { return m_cardPanel; }
    [[nodiscard]] SupportModel *support() const { return m_support; }
    [[nodiscard]] ContentViews *views() const { return m_views; }
    [[nodiscard]] QString cardPanelUrl() const { return m_cardPanelUrl; }

    void setShell(AppShell *shell) { assign(m_shell, shell); }
    void setSelection(SelectionState *selection) { assign(m_selection, selection); }
    void setConnectivity(ConnectivityMonitor *connectivity) { assign(m_connectivity, connectivity); }
    void setSidebar(SidebarModel *sidebar) { assign(m_sidebar, sidebar); }
    void setOnboarding(OnboardingModel *onboarding) { assign(m_onboarding, onboarding); }
    void setTokenSync(TokenSyncModel *tokenSync) { assign(m_tokenSync, tokenSync); }
    void setSignOut(SignOutModel *signOut) { assign(m_signOut, signOut); }
    void setLinks(ExternalLinks *links) { assign(m_links, links); }
    void setBoard(BoardViewModel *board) { assign(m_board, board); }
    void setMutations(BoardMutations *mutations) { assign(m_mutations, mutations); }
    void setCardPanel(CardPanelViewModel *cardPanel) { assign(m_cardPanel, cardPanel); }
    void setSupport(SupportModel *support) { assign(m_support, support); }
    void setCardPanelUrl(const QString &url) { assignUrl(m_cardPanelUrl, url); }

Q_SIGNALS:
    // The objects are put in together while the interface is made, never one by one later.
    void objectsChanged();
    void urlsChanged();

private:
    template <typename T> void assign(T *&member, T *value)
    {
        if (member == value)
            return;
        member = value;
        Q_EMIT objectsChanged();
    }
    void assignUrl(QString &member, const QString &url)
    {
        if (member == url)
            return;
        member = url;
        Q_EMIT urlsChanged();
    }

    AppShell *m_shell = nullptr;
    SelectionState *m_selection = nullptr;
    ConnectivityMonitor *m_connectivity = nullptr;
    SidebarModel *m_sidebar = nullptr;
    OnboardingModel *m_onboarding = nullptr;
    TokenSyncModel *m_tokenSync = nullptr;
    SignOutModel *m_signOut = nullptr;
    ExternalLinks *m_links = nullptr;
    BoardViewModel *m_board = nullptr;
    BoardMutations *m_mutations = nullptr;
    CardPanelViewModel *m_cardPanel = nullptr;
    SupportModel *m_support = nullptr;
    ContentViews *m_views = new ContentViews(this);
    QString m_cardPanelUrl;
};

// The board's entry among the views, the first the "View" group shows. Its document takes the
// whole context: the board view works with several of the program's objects.
inline ContentView::Entry boardViewEntry(AppContext *app)
{
    return {.view = views::View::Board,
            .name = QCoreApplication::translate("ContentViews", "Board"),
            .key = QStringLiteral("Board"),
            .iconName = QStringLiteral("kanban"),
            .url = QLatin1String(kBoardViewUrl),
            .viewModel = app};
}

} // namespace quorvel
