/*
 * Keeps the views of an open board. Each ContentView holds its entry plus a guarded pointer to its
 * view-model, and ContentViews lists them in order, replacing in place any view added again.
 */
#include "ui/shell/content_views.h"

#include <algorithm>
#include <utility>

namespace quorvel {

// m_entry is built first, so the exchange moves its view-model into the QPointer and leaves the
// entry's copy null; the pointer turns null when that object is destroyed.
ContentView::ContentView(Entry entry, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_viewModel(std::exchange(m_entry.viewModel, nullptr))
{}

void ContentView::setUrl(const QString &url)
{
    if (m_entry.url == url)
        return;
    m_entry.url = url;
    Q_EMIT urlChanged();
}

ContentView *ContentViews::add(ContentView::Entry entry)
{
    auto *view = new ContentView(std::move(entry), this);
    auto same = [view](const ContentView *v) { return v->view() == view->view(); };
    if (const auto it = std::find_if(m_views.begin(), m_views.end(), same); it != m_views.end()) {
        (*it)->deleteLater();
        *it = view;
    } else {
        m_views.append(view);
    }
    Q_EMIT changed();
    return view;
}

ContentView *ContentViews::find(views::View view) const
{
    for (ContentView *v : m_views) {
        if (v->view() == view)
            return v;
    }
    return nullptr;
}

} // namespace quorvel
