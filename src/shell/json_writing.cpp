#include "shell/json_writing.h"

namespace quorvel {

void appendJsonString(QByteArray &out, QByteArrayView utf8)
{
    // Reserves room for the quotes and a guess of one escape per eight bytes; append grows past
    // it.
    out.reserve(out.size() + utf8.size() + utf8.size() / 8 + 2);
    out.append('"');
    appendJsonStringContent(out, utf8);
    out.append('"');
}

void appendJsonStringContent(QByteArray &out, QByteArrayView utf8)
{
    static const char hex[] = "0123456789abcdef";
    out.reserve(out.size() + utf8.size() + utf8.size() / 8);
    const char *run = utf8.data();
    const char *const end = utf8.data() + utf8.size();
    for (const char *p = run; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // The plain run before the byte goes out in one append.
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        }
        }
    }
    // The run after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(run, end - run);
}

} // namespace quorvel
