#include "html_sanitiser.h"

#include <gumbo.h>

#include <QByteArray>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {
namespace {

using namespace std::string_view_literals;

// What becomes of an element: kept with its cleaned attributes, replaced by its content, or dropped
// together with everything inside it.
enum class Fate { Keep, Unwrap, Drop };

// The ordinary formatting GitHub's Markdown produces and Qt's rich text can show.
constexpr std::array kAllowedElements = {
    "a"sv,     "abbr"sv,    "b"sv,    "bdi"sv,      "bdo"sv,        "blockquote"sv, "br"sv,      "caption"sv,
    "cite"sv,  "code"sv,    "col"sv,  "colgroup"sv, "dd"sv,         "del"sv,        "details"sv, "dfn"sv,
    "div"sv,   "dl"sv,      "dt"sv,   "em"sv,       "figcaption"sv, "figure"sv,     "h1"sv,      "h2"sv,
    "h3"sv,    "h4"sv,      "h5"sv,   "h6"sv,       "hr"sv,         "i"sv,          "img"sv,     "ins"sv,
    "kbd"sv,   "li"sv,      "mark"sv, "ol"sv,       "p"sv,          "pre"sv,        "q"sv,       "rp"sv,
    "rt"sv,    "ruby"sv,    "s"sv,    "samp"sv,     "small"sv,      "span"sv,       "strike"sv,  "strong"sv,
    "sub"sv,   "summary"sv, "sup"sv,  "table"sv,    "tbody"sv,      "td"sv,         "tfoot"sv,   "th"sv,
    "thead"sv, "time"sv,    "tr"sv,   "tt"sv,       "u"sv,          "ul"sv,         "var"sv,     "wbr"sv,
};

// Elements that go with everything inside them: active content, and elements whose content a browser
// reads as raw text or never shows.
constexpr std::array kDroppedWithContent = {
    "script"sv,    "style"sv, "iframe"sv,   "svg"sv,   "math"sv, "noscript"sv, "noembed"sv, "noframes"sv,
    "plaintext"sv, "xmp"sv,   "template"sv, "title"sv, "head"sv, "audio"sv,    "video"sv,
};

constexpr std::array kVoidElements = {"br"sv, "hr"sv, "img"sv, "wbr"sv, "col"sv};

constexpr std::array kGlobalAttributes = {"title"sv, "lang"sv, "dir"sv};

struct ElementAttributes {
    std::string_view element;
    std::string_view attribute;
};

constexpr std::array kElementAttributes = {
    ElementAttributes{"a", "href"},
    ElementAttributes{"a", "name"},
    ElementAttributes{"img", "src"},
    ElementAttributes{"img", "alt"},
    ElementAttributes{"img", "width"},
    ElementAttributes{"img", "height"},
    ElementAttributes{"img", "align"},
    ElementAttributes{"td", "colspan"},
    ElementAttributes{"td", "rowspan"},
    ElementAttributes{"td", "align"},
    ElementAttributes{"td", "valign"},
    ElementAttributes{"th", "colspan"},
    ElementAttributes{"th", "rowspan"},
    ElementAttributes{"th", "align"},
    ElementAttributes{"th", "valign"},
    ElementAttributes{"table", "border"},
    ElementAttributes{"table", "cellpadding"},
    ElementAttributes{"table", "cellspacing"},
    ElementAttributes{"table", "width"},
    ElementAttributes{"col", "span"},
    ElementAttributes{"colgroup", "span"},
    ElementAttributes{"ol", "start"},
    ElementAttributes{"ol", "type"},
    ElementAttributes{"ul", "type"},
    ElementAttributes{"li", "value"},
    ElementAttributes{"blockquote", "cite"},
    ElementAttributes{"q", "cite"},
    ElementAttributes{"del", "cite"},
    ElementAttributes{"ins", "cite"},
    ElementAttributes{"time", "datetime"},
    ElementAttributes{"details", "open"},
    ElementAttributes{"p", "align"},
    ElementAttributes{"div", "align"},
    ElementAttributes{"h1", "align"},
    ElementAttributes{"h2", "align"},
    ElementAttributes{"h3", "align"},
    ElementAttributes{"h4", "align"},
    ElementAttributes{"h5", "align"},
    ElementAttributes{"h6", "align"},
};

// Attributes that are removed wherever they appear, whatever the allow-list says.
constexpr std::array kRemovedAttributes = {"style"sv,  "srcset"sv, "formaction"sv,
                                           "action"sv, "ping"sv,   "xlink:href"sv};

// Attributes whose value is an address, so the scheme rule applies to them.
constexpr std::array kAddressAttributes = {
    "href"sv,   "src"sv,      "cite"sv,   "action"sv, "formaction"sv, "background"sv,
    "poster"sv, "longdesc"sv, "lowsrc"sv, "dynsrc"sv, "codebase"sv,   "xlink:href"sv,
};

constexpr std::array kAddressPrefixes = {"http:"sv, "https:"sv, "mailto:"sv, "data:image/"sv, "#"sv};
constexpr std::array kLinkPrefixes = {"http:"sv, "https:"sv, "mailto:"sv, "#"sv};
constexpr std::array kImageDataTypes = {"png;"sv, "gif;"sv, "jpg;"sv, "jpeg;"sv, "webp;"sv};

template <std::size_t N> bool contains(const std::array<std::string_view, N> &list, std::string_view value)
{
    for (const auto &entry : list) {
        if (entry == value) {
            return true;
        }
    }
    return false;
}

template <std::size_t N>
bool startsWithAny(std::string_view value, const std::array<std::string_view, N> &prefixes)
{
    for (const auto &prefix : prefixes) {
        if (value.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

bool isAllowedAttribute(std::string_view element, std::string_view attribute)
{
    if (contains(kGlobalAttributes, attribute)) {
        return true;
    }
    for (const auto &entry : kElementAttributes) {
        if (entry.element == element && entry.attribute == attribute) {
            return true;
        }
    }
    return false;
}

// The start of an address as a browser's URL parser reads it: leading and trailing controls and
// spaces gone, tabs and line breaks anywhere removed, letters in lower case. Scheme checks look at this,
// so "java\tscript:" or " JavaScript:" cannot slip past them.
std::string addressKey(std::string_view value)
{
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && static_cast<unsigned char>(value[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(value[end - 1]) <= 0x20) {
        --end;
    }
    std::string key;
    key.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        const char c = value[i];
        if (c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        key.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return key;
}

bool isAllowedImageSource(std::string_view key)
{
    if (key.starts_with("https:"sv)) {
        return true;
    }
    constexpr auto dataImage = "data:image/"sv;
    return key.starts_with(dataImage) && startsWithAny(key.substr(dataImage.size()), kImageDataTypes);
}

std::string_view tagName(const GumboElement &element)
{
    if (element.tag == GUMBO_TAG_UNKNOWN) {
        return {}; // not a name of ours: its content is kept, the tag itself is not
    }
    return gumbo_normalized_tagname(element.tag);
}

Fate fateOf(const GumboElement &element, std::string_view name)
{
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) {
        return Fate::Drop; // svg and math content, whatever its element names
    }
    if (contains(kDroppedWithContent, name)) {
        return Fate::Drop;
    }
    if (contains(kAllowedElements, name)) {
        return Fate::Keep;
    }
    return Fate::Unwrap;
}

// Appends text, leaving out control characters that have no place in rendered text.
void appendEscaped(std::string &out, std::string_view text, bool inAttribute)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        default:
            out.push_back(c);
        }
    }
}

void appendAttribute(std::string &out, std::string_view name, std::string_view value)
{
    out.push_back(' ');
    out += name;
    out += "=\"";
    appendEscaped(out, value, true);
    out.push_back('"');
}

// Writes the start tag of a kept element with only the attributes that pass every rule.
void appendStartTag(std::string &out, std::string_view name, const GumboElement &element)
{
    const bool isLink = name == "a"sv;
    const bool isImage = name == "img"sv;
    out.push_back('<');
    out += name;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
        const std::string_view attributeName = attribute->name;
        const std::string_view value = attribute->value;
        if (attributeName.starts_with("on"sv) || attributeName.starts_with("data-"sv) ||
            contains(kRemovedAttributes, attributeName)) {
            continue;
        }
        if (!isAllowedAttribute(name, attributeName)) {
            continue;
        }
        const std::string key = addressKey(value);
        if (contains(kAddressAttributes, attributeName) && !startsWithAny(key, kAddressPrefixes)) {
            continue;
        }
        if (isLink && attributeName == "href"sv && !key.empty() && !startsWithAny(key, kLinkPrefixes)) {
            continue;
        }
        if (isImage && attributeName == "src"sv && !isAllowedImageSource(key)) {
            continue;
        }
        appendAttribute(out, attributeName, value);
    }
    if (isLink) {
        // Pages opened from a comment never get a handle back to us.
        appendAttribute(out, "rel"sv, "noopener noreferrer"sv);
    }
    out.push_back('>');
}

bool startsWithLineBreak(const GumboElement &element)
{
    if (element.children.length == 0) {
        return false;
    }
    const auto *first = static_cast<const GumboNode *>(element.children.data[0]);
    if (first->type != GUMBO_NODE_TEXT && first->type != GUMBO_NODE_WHITESPACE) {
        return false;
    }
    return first->v.text.text[0] == '\n';
}

struct OpenElement {
    const GumboVector *children;
    unsigned next;
    std::string_view closingName; // empty when the element itself was not written
};

// Walks the tree with an explicit stack, so deeply nested hostile markup cannot exhaust the call stack.
std::string serialise(const GumboNode *root)
{
    std::string out;
    std::vector<OpenElement> open;
    open.push_back({&root->v.element.children, 0, {}});
    while (!open.empty()) {
        OpenElement &top = open.back();
        if (top.next >= top.children->length) {
            if (!top.closingName.empty()) {
                out += "</";
                out += top.closingName;
                out.push_back('>');
            }
            open.pop_back();
            continue;
        }
        const auto *node = static_cast<const GumboNode *>(top.children->data[top.next++]);
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            appendEscaped(out, node->v.text.text, false);
            break;
        case GUMBO_NODE_ELEMENT: {
            const GumboElement &element = node->v.element;
            const std::string_view name = tagName(element);
            const Fate fate = fateOf(element, name);
            if (fate == Fate::Drop) {
                break;
            }
            if (fate == Fate::Unwrap) {
                open.push_back({&element.children, 0, {}});
                break;
            }
            appendStartTag(out, name, element);
            if (contains(kVoidElements, name)) {
                break;
            }
            if (name == "pre"sv && startsWithLineBreak(element)) {
                out.push_back('\n'); // the parser swallows one line break after <pre>; keep the author's
            }
            open.push_back({&element.children, 0, name});
            break;
        }
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_COMMENT:
        case GUMBO_NODE_TEMPLATE:
            break;
        }
    }
    return out;
}

} // namespace

QString sanitiseHtml(const QString &html)
{
    if (html.isEmpty()) {
        return {};
    }
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // Parsed as the content of a <div>, the way the card panel places it.
    options.fragment_context = GUMBO_TAG_DIV;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0; // parse errors are of no use here; recording them only costs memory
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
    const std::string sanitised = serialise(output->root);
    gumbo_destroy_output(&options, output);
    return QString::fromStdString(sanitised);
}

} // namespace quorvel
