#pragma once

#include "board/card_filter_completion.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

class BoardViewModel;

// The search field's help: what part of the query was not understood, and the completions of
// the filter name or value under the cursor, drawn from the open board's cards and lanes.
class BoardSearch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board view")
    Q_PROPERTY(QString notUnderstood READ notUnderstood NOTIFY notUnderstoodChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)

public:
    explicit BoardSearch(BoardViewModel *board);

    // "Not understood: milestone:v2", or empty when the whole query was read.
    [[nodiscard]] QString notUnderstood() const { return m_notUnderstood; }
    [[nodiscard]] QStringList suggestions() const;

    // The field's text or cursor moved: completions for the part that ends at `cursor`.
    Q_INVOKABLE void complete(const QString &text, int cursor);
    // Takes a completion into the board's search; returns where the cursor goes.
    Q_INVOKABLE int take(int index);
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void notUnderstoodChanged();
    void suggestionsChanged();

private:
    void readQuery();

    BoardViewModel *m_board;
    QString m_notUnderstood;
    QList<FilterSuggestion> m_suggestions;
    std::optional<FilterVocabulary> m_words; // the values of these cards and lanes
    CardList m_wordsCards;
    QStringList m_wordsLanes;
};

} // namespace quorvel
