// The GraphQL documents, one text per operation, exactly as they are sent.
#include "graphql_operations.h"

#include <QRegularExpression>

namespace quorvel::gql {

// Pages the viewer's own boards 20 at a time; pageInfo.endCursor is the value to pass as $after
// for the next page while hasNextPage is true. Each board carries up to 10 linked repositories
// and, through the first 50 items, the repositories of their issues and pull requests.
const QString &listViewerBoards()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation,
    // so the returned reference stays valid for the rest of the program.
    static const QString text = QStringLiteral(R"(query ListViewerBoards($after: String) {
  viewer {
    login
    projectsV2(first: 20, after: $after) {
      nodes {
        id
        title
        number
        url
        closed
        repositories(first: 10) {
          nodes {
            name
            owner { login }
          }
        }
        items(first: 50) {
          nodes {
            content {
              __typename
              ... on Issue {
                repository { name owner { login } }
              }
              ... on PullRequest {
                repository { name owner { login } }
              }
            }
          }
        }
      }
      pageInfo { hasNextPage endCursor }
    }
  }
})");
    return text;
}

namespace {

// What the board list reads of a board, in every document that lists or finds one: the same as
// ListViewerBoards asks of the viewer's own boards. `indent` spaces start each line.
QString boardFields(int indent)
{
    // Nesting inside the list is written relative to column 0, two spaces a level; the caller's
    // indent is added to every line.
    static const QStringList lines{
        QStringLiteral("id"),
        QStringLiteral("title"),
        QStringLiteral("number"),
        QStringLiteral("url"),
        QStringLiteral("closed"),
        QStringLiteral("repositories(first: 10) {"),
        QStringLiteral("  nodes {"),
        QStringLiteral("    name"),
        QStringLiteral("    owner { login }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
        QStringLiteral("items(first: 50) {"),
        QStringLiteral("  nodes {"),
        QStringLiteral("    content {"),
        QStringLiteral("      __typename"),
        QStringLiteral("      ... on Issue {"),
        QStringLiteral("        repository { name owner { login } }"),
        QStringLiteral("      }"),
        QStringLiteral("      ... on PullRequest {"),
        QStringLiteral("        repository { name owner { login } }"),
        QStringLiteral("      }"),
        QStringLiteral("    }"),
        QStringLiteral("  }"),
        QStringLiteral("}"),
    };
    // Example: indent 12 puts "repositories(first: 10) {" at column 12 and its "  nodes {" at
    // column 14.
    const QString pad(indent, QLatin1Char(' '));
    QString text;
    // Every line, the last included, ends in a newline, so the text that follows starts on a line
    // of its own.
    for (const QString &line : lines)
        text += pad + line + QLatin1Char('\n');
    // Nothing is cached here; each caller below calls it inside its own static initialiser, so
    // each document builds it once.
    return text;
}

} // namespace

// Each organisation comes with its first page of boards; an organisation with more is paged on
// its own with ListOrganizationBoards. An organisation that refuses the token answers null
// boards and an error whose path points at it, beside the others' data.
const QString &listViewerOrganizations()
{
    // Indent 12 is two deeper than the "nodes {" line at 10 spaces. The inner projectsV2 has no
    // $after, so only its first page arrives here, with the pageInfo needed to continue elsewhere.
    static const QString text = QStringLiteral("query ListViewerOrganizations($after: String) {\n"
                                               "  viewer {\n"
                                               "    organizations(first: 10, after: $after) {\n"
                                               "      nodes {\n"
                                               "        login\n"
                                               "        projectsV2(first: 20) {\n"
                                               "          nodes {\n") +
                                boardFields(12) +
                                QStringLiteral("          }\n"
                                               "          pageInfo { hasNextPage endCursor }\n"
                                               "        }\n"
                                               "      }\n"
                                               "      pageInfo { hasNextPage endCursor }\n"
                                               "    }\n"
                                               "  }\n"
                                               "}");
    return text;
}

// Same paging as ListViewerBoards, 20 boards per page via $after, but for the organisation named
// by $login; board fields sit at 8 spaces under "nodes {" at 6.
const QString &listOrganizationBoards()
{
    static const QString text =
        QStringLiteral("query ListOrganizationBoards($login: String!, $after: String) {\n"
                       "  organization(login: $login) {\n"
                       "    projectsV2(first: 20, after: $after) {\n"
                       "      nodes {\n") +
        boardFields(8) +
        QStringLiteral("      }\n"
                       "      pageInfo { hasNextPage endCursor }\n"
                       "    }\n"
                       "  }\n"
                       "}");
    return text;
}

// Finds one board by its owner's login and its number; projectV2 answers a single object, so the
// board fields sit straight under it with no nodes or pageInfo.
const QString &getOrganizationBoard()
{
    static const QString text =
        QStringLiteral("query GetOrganizationBoard($login: String!, $number: Int!) {\n"
                       "  organization(login: $login) {\n"
                       "    projectV2(number: $number) {\n") +
        boardFields(6) +
        QStringLiteral("    }\n"
                       "  }\n"
                       "}");
    return text;
}

// The user-owned counterpart of GetOrganizationBoard; because both share boardFields, a board
// found by either route has the same shape as a listed one.
const QString &getUserBoard()
{
    static const QString text = QStringLiteral("query GetUserBoard($login: String!, $number: Int!) {\n"
                                               "  user(login: $login) {\n"
                                               "    projectV2(number: $number) {\n") +
                                boardFields(6) +
                                QStringLiteral("    }\n"
                                               "  }\n"
                                               "}");
    return text;
}

const QString &getProjectFields()
{
    // Only the first 20 fields come back. Single-select fields also bring their options, whose ids
    // are what UpdateItemStatus takes as $optionId. A field matching none of the three fragments
    // comes back as an empty object.
    static const QString text = QStringLiteral(R"(query GetProjectFields($projectId: ID!) {
  node(id: $projectId) {
    ... on ProjectV2 {
      fields(first: 20) {
        nodes {
          ... on ProjectV2Field { id name dataType }
          ... on ProjectV2SingleSelectField {
            id
            name
            dataType
            options { id name color }
          }
          ... on ProjectV2IterationField { id name dataType }
        }
      }
    }
  }
})");
    return text;
}

// A pull request's state is asked for as `prState`: its type (PullRequestState) differs from an
// issue's (IssueState), and one response key cannot carry two types.
const QString &getProjectItems()
{
    // Items come 50 per page via $after. __typename tells the three content kinds apart: a
    // DraftIssue has creator instead of author and no number, url, state, repository or labels. Of
    // fieldValues only the first 20 arrive, and a value type outside the four fragments carries
    // only its __typename.
    static const QString text = QStringLiteral(R"(query GetProjectItems($projectId: ID!, $after: String) {
  node(id: $projectId) {
    ... on ProjectV2 {
      items(first: 50, after: $after) {
        nodes {
          id
          type
          updatedAt
          content {
            __typename
            ... on Issue {
              id
              number
              title
              body
              state
              url
              createdAt
              updatedAt
              author { login avatarUrl }
              repository { name owner { login } }
              labels(first: 10) { nodes { id name color } }
              assignees(first: 5) { nodes { login avatarUrl } }
              comments { totalCount }
            }
            ... on PullRequest {
              id
              number
              title
              body
              prState: state
              url
              createdAt
              updatedAt
              author { login avatarUrl }
              repository { name owner { login } }
              labels(first: 10) { nodes { id name color } }
              assignees(first: 5) { nodes { login avatarUrl } }
              comments { totalCount }
            }
            ... on DraftIssue {
              id
              title
              body
              createdAt
              updatedAt
              creator { login avatarUrl }
            }
          }
          fieldValues(first: 20) {
            nodes {
              __typename
              ... on ProjectV2ItemFieldSingleSelectValue {
                optionId
                name
                field { ... on ProjectV2SingleSelectField { id name } }
              }
              ... on ProjectV2ItemFieldTextValue {
                text
                field { ... on ProjectV2Field { id name } }
              }
              ... on ProjectV2ItemFieldNumberValue {
                number
                field { ... on ProjectV2Field { id name } }
              }
              ... on ProjectV2ItemFieldDateValue {
                date
                field { ... on ProjectV2Field { id name } }
              }
            }
          }
        }
        pageInfo { hasNextPage endCursor }
      }
    }
  }
})");
    return text;
}

const QString &listRepoLabels()
{
    // A repository's labels, 50 per page via $after, with the same id, name and color fields asked
    // of an item's labels.
    static const QString text =
        QStringLiteral(R"(query ListRepoLabels($owner: String!, $repo: String!, $after: String) {
  repository(owner: $owner, name: $repo) {
    labels(first: 50, after: $after) {
      nodes { id name color }
      pageInfo { hasNextPage endCursor }
    }
  }
})");
    return text;
}

const QString &updateItemStatus()
{
    // Sets one single-select field of one item to the option $optionId; the answer asks back only
    // the item's id.
    static const QString text = QStringLiteral(
        R"(mutation UpdateItemStatus($projectId: ID!, $itemId: ID!, $fieldId: ID!, $optionId: String!) {
  updateProjectV2ItemFieldValue(
    input: {
      projectId: $projectId
      itemId: $itemId
      fieldId: $fieldId
      value: { singleSelectOptionId: $optionId }
    }
  ) {
    projectV2Item { id }
  }
})");
    return text;
}

// The answer carries only clientMutationId, so no item or order data comes back.
const QString &updateItemPosition()
{
    // Without afterId the card goes first.
    static const QString text = QStringLiteral(
        R"(mutation UpdateItemPosition($projectId: ID!, $itemId: ID!, $afterId: ID) {
  updateProjectV2ItemPosition(input: { projectId: $projectId, itemId: $itemId, afterId: $afterId }) {
    clientMutationId
  }
})");
    return text;
}

const QString &updateIssue()
{
    // Works on issues only: $state has the type IssueState, which a pull request's state does not
    // share. The answer returns the issue's id, title, body and state.
    static const QString text = QStringLiteral(
        R"(mutation UpdateIssue($issueId: ID!, $title: String, $body: String, $state: IssueState) {
  updateIssue(input: { id: $issueId, title: $title, body: $body, state: $state }) {
    issue { id title body state }
  }
})");
    return text;
}

const QString &updateDraftIssue()
{
    // $draftIssueId is the id of the DraftIssue content, not of the project item that holds it.
    static const QString text =
        QStringLiteral(R"(mutation UpdateDraftIssue($draftIssueId: ID!, $title: String, $body: String) {
  updateProjectV2DraftIssue(input: { draftIssueId: $draftIssueId, title: $title, body: $body }) {
    draftIssue { id title body }
  }
})");
    return text;
}

const QString &addDraftIssue()
{
    // The new item comes back with the same DraftIssue fields GetProjectItems asks for, but
    // without updatedAt or fieldValues on the item itself.
    static const QString text =
        QStringLiteral(R"(mutation AddDraftIssue($projectId: ID!, $title: String!, $body: String) {
  addProjectV2DraftIssue(input: { projectId: $projectId, title: $title, body: $body }) {
    projectItem {
      id
      type
      content {
        ... on DraftIssue {
          id
          title
          body
          createdAt
          updatedAt
          creator { login avatarUrl }
        }
      }
    }
  }
})");
    return text;
}

const QString &deleteProjectItem()
{
    // Removes the item from the board only, by board and item id; the answer gives back the
    // removed item's id.
    static const QString text = QStringLiteral(R"(mutation DeleteProjectItem($projectId: ID!, $itemId: ID!) {
  deleteProjectV2Item(input: { projectId: $projectId, itemId: $itemId }) {
    deletedItemId
  }
})");
    return text;
}

const QString &deleteIssue()
{
    // Deletes the issue itself from its repository, unlike DeleteProjectItem, which only takes a
    // card off the board.
    static const QString text = QStringLiteral(R"(mutation DeleteIssue($issueId: ID!) {
  deleteIssue(input: { issueId: $issueId }) {
    repository { id }
  }
})");
    return text;
}

const QString &addLabels()
{
    // The answer lists the first 10 labels after the change, in the same shape GetProjectItems
    // uses for an item's labels.
    static const QString text = QStringLiteral(R"(mutation AddLabels($labelableId: ID!, $labelIds: [ID!]!) {
  addLabelsToLabelable(input: { labelableId: $labelableId, labelIds: $labelIds }) {
    labelable {
      ... on Issue {
        id
        labels(first: 10) { nodes { id name color } }
      }
      ... on PullRequest {
        id
        labels(first: 10) { nodes { id name color } }
      }
    }
  }
})");
    return text;
}

const QString &removeLabels()
{
    // Mirror of AddLabels: the same input and the same answer shape, the first 10 labels after
    // removal.
    static const QString text =
        QStringLiteral(R"(mutation RemoveLabels($labelableId: ID!, $labelIds: [ID!]!) {
  removeLabelsFromLabelable(input: { labelableId: $labelableId, labelIds: $labelIds }) {
    labelable {
      ... on Issue {
        id
        labels(first: 10) { nodes { id name color } }
      }
      ... on PullRequest {
        id
        labels(first: 10) { nodes { id name color } }
      }
    }
  }
})");
    return text;
}

const QString &convertDraftIssue()
{
    // Turns a draft item into an issue in $repositoryId. The answer asks for the Issue fields
    // GetProjectItems asks for, except repository, and no fieldValues.
    static const QString text =
        QStringLiteral(R"(mutation ConvertDraftIssue($itemId: ID!, $repositoryId: ID!) {
  convertProjectV2DraftIssueItemToIssue(input: { itemId: $itemId, repositoryId: $repositoryId }) {
    item {
      id
      type
      content {
        ... on Issue {
          id
          number
          title
          body
          state
          url
          createdAt
          updatedAt
          author { login avatarUrl }
          labels(first: 10) { nodes { id name color } }
          assignees(first: 5) { nodes { login avatarUrl } }
          comments { totalCount }
        }
      }
    }
  }
})");
    return text;
}

QList<QPair<QString, QString>> allDocuments()
{
    // All 18 documents in this file, each paired with the operation name written in its own text.
    return {
        {QStringLiteral("ListViewerBoards"), listViewerBoards()},
        {QStringLiteral("GetProjectFields"), getProjectFields()},
        {QStringLiteral("GetProjectItems"), getProjectItems()},
        {QStringLiteral("ListRepoLabels"), listRepoLabels()},
        {QStringLiteral("UpdateItemStatus"), updateItemStatus()},
        {QStringLiteral("UpdateItemPosition"), updateItemPosition()},
        {QStringLiteral("UpdateIssue"), updateIssue()},
        {QStringLiteral("UpdateDraftIssue"), updateDraftIssue()},
        {QStringLiteral("AddDraftIssue"), addDraftIssue()},
        {QStringLiteral("DeleteProjectItem"), deleteProjectItem()},
        {QStringLiteral("DeleteIssue"), deleteIssue()},
        {QStringLiteral("AddLabels"), addLabels()},
        {QStringLiteral("RemoveLabels"), removeLabels()},
        {QStringLiteral("ConvertDraftIssue"), convertDraftIssue()},
        {QStringLiteral("ListViewerOrganizations"), listViewerOrganizations()},
        {QStringLiteral("ListOrganizationBoards"), listOrganizationBoards()},
        {QStringLiteral("GetOrganizationBoard"), getOrganizationBoard()},
        {QStringLiteral("GetUserBoard"), getUserBoard()},
    };
}

QString operationName(const QString &document)
{
    // The word boundaries keep words such as "subquery" from matching; the first occurrence
    // anywhere in the text counts.
    static const QRegularExpression keyword(QStringLiteral(R"(\b(?:query|mutation)\b)"));
    static const QRegularExpression name(QStringLiteral(R"(\s+([_A-Za-z][_0-9A-Za-z]*))"));
    const QRegularExpressionMatch first = keyword.match(document);
    // Shorthand documents that begin with "{" have no keyword and give an empty name.
    if (!first.hasMatch())
        return {};
    // Anchoring at the keyword's end requires the name to follow it directly after whitespace.
    // Example: "mutation UpdateIssue($issueId..." gives "UpdateIssue", while an anonymous "query
    // {" or "query($x: Int)" gives an empty string.
    const QRegularExpressionMatch word =
        name.match(document, first.capturedEnd(), QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption);
    return word.hasMatch() ? word.captured(1) : QString();
}

} // namespace quorvel::gql
