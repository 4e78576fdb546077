// Reads HTML on standard input and writes it sanitised to standard output, the way the card panel
// cleans GitHub's rendered comments. Used to run hostile HTML collections through the sanitiser.
#include "ui/sanitiser/html_sanitiser.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>

int main()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fputs("sanitise-html: cannot read standard input\n", stderr);
        return 2;
    }
    const QByteArray html = in.readAll();
    const QByteArray sanitised = quorvel::sanitiseHtml(QString::fromUtf8(html)).toUtf8();
    if (std::fwrite(sanitised.constData(), 1, std::size_t(sanitised.size()), stdout) !=
        std::size_t(sanitised.size())) {
        return 2;
    }
    return std::fflush(stdout) == 0 ? 0 : 2;
}
