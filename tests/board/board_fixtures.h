/*
 * Raw JSON texts for the board tests, each mixing well-formed entries with nulls, wrong types and
 * missing keys. kBoardNodes and kItems are node lists shaped like GraphQL answers for boards and
 * their items. kJunkItems has nothing usable at the top level, and kDamagedCard is one card whose
 * every field has an unexpected type. kRepos and kSingleRepo are REST repository answers, one a
 * list and one a single object.
 */
#pragma once

// GitHub answers and disk texts used by the board tests (kept out of the moc-scanned test files).
namespace board_fixtures {

// Only the second entry is a full board. Its repositories include a null, one without an owner and
// a repeat of a/y, and its items include a draft, null content, a null, a string and a pull
// request. P2 is closed, P3 has a numeric title and strings where objects belong, and the leading
// null and trailing 42 are not objects.
inline constexpr const char *kBoardNodes = R"([
            null,
            {"id":"P1","title":"Roadmap","number":3,"url":"https://github.com/orgs/a/projects/3","closed":false,
             "repositories":{"nodes":[{"name":"x","owner":{"login":"a"}},null,{"name":"y"},{"name":"y","owner":{"login":"a"}}]},
             "items":{"nodes":[{"content":{"__typename":"Issue","repository":{"name":"y","owner":{"login":"a"}}}},
                               {"content":{"__typename":"DraftIssue"}},
                               {"content":null}, null, "junk",
                               {"content":{"__typename":"PullRequest","repository":{"name":"z","owner":{"login":"a"}}}}]}},
            {"id":"P2","title":"Old","number":1,"closed":true},
            {"id":"P3","title":7,"repositories":"bad","items":{"nodes":"bad"}},
            42
        ])";

// I1 has a null label, a null field value and single-select values on two fields, F9 and F1. I2
// gives a pull request's number and comments as strings and its author and labels as null. I5 has
// an empty title, I6 has null content and a string for fieldValues, and I7 has a null title and an
// unknown state.
inline constexpr const char *kItems = R"([
          {"id":"I1","type":"ISSUE","updatedAt":"2024-05-01T00:00:00Z",
           "content":{"__typename":"Issue","id":"N1","number":42,"title":"Crash","body":"b","state":"OPEN",
                      "url":"https://github.com/a/y/issues/42","createdAt":"2024-04-01T00:00:00Z",
                      "author":{"login":"ann","avatarUrl":"av"},"repository":{"name":"y","owner":{"login":"a"}},
                      "labels":{"nodes":[{"id":"L1","name":"Bug","color":"d73a4a"},null]},
                      "assignees":{"nodes":[{"login":"bob","avatarUrl":"bv"}]},"comments":{"totalCount":3}},
           "fieldValues":{"nodes":[null,{"__typename":"ProjectV2ItemFieldTextValue","text":"x","field":{"id":"F1"}},
              {"__typename":"ProjectV2ItemFieldSingleSelectValue","optionId":"p","name":"High","field":{"id":"F9"}},
              {"__typename":"ProjectV2ItemFieldSingleSelectValue","optionId":"o1","name":"Todo","field":{"id":"F1"}}]}},
          {"id":"I2","type":"PULL_REQUEST","content":{"__typename":"PullRequest","title":"Merge me","prState":"MERGED",
           "updatedAt":"2024-05-02T00:00:00Z","author":null,"labels":null,"comments":"x","number":"7"}},
          {"id":"I3","type":"PULL_REQUEST","content":{"__typename":"PullRequest","title":"Open","prState":"OPEN"}},
          {"id":"I4","type":"DRAFT_ISSUE","content":{"__typename":"DraftIssue","id":"D1","creator":{"login":"cy"}}},
          {"id":"I5","type":"DRAFT_ISSUE","content":{"__typename":"DraftIssue","title":""}},
          {"id":"I6","type":"REDACTED","content":null,"fieldValues":"bad"},
          {"id":"I7","type":"ISSUE","content":{"__typename":"Issue","title":null,"state":"WHATEVER"}}
        ])";

// Every element is of the wrong type or empty, except the last, whose labels, assignees,
// repository and author are each of an unexpected type.
inline constexpr const char *kJunkItems =
    R"([1,"x",null,[],{},{"content":[],"fieldValues":{"nodes":[1,"a",[]]}},
            {"content":{"__typename":"Issue","labels":{"nodes":"no"},"assignees":{"nodes":[null,3]},
             "repository":{"name":null,"owner":"me"},"author":"ann"}}])";

// itemId and state are numbers, issueNumber is a string, and labels is an object.
inline constexpr const char *kDamagedCard = R"({"itemId":5,"issueNumber":"7","labels":{"x":1},"state":3})";

// A REST list of two repositories, ids 1 and 2; the second full name uses capitals.
inline constexpr const char *kRepos = R"([{"id":1,"full_name":"o/linked"},{"id":2,"full_name":"O/Cards"}])";

// One repository as a bare object, not wrapped in a list.
inline constexpr const char *kSingleRepo = R"({"id":9,"full_name":"x/other"})";

} // namespace board_fixtures
