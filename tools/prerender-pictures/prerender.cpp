// veltrano-prerender-pictures SVG WIDTH HEIGHT SCALE OUTPUT: draws the SVG picture at WIDTH x
// HEIGHT logical pixels and SCALE hundredths of the screen scale (125 for 1.25) as the window
// would, and writes its pixels as they lie in memory: premultiplied 32-bit ARGB, row after row, in
// the byte order of the building machine. Run by the build, so that the window starts with its
// pictures drawn; reading them is a copy, where decoding the background from a PNG file takes
// longer than drawing its SVG.
#include "window/svgimage.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QSize size =
        arguments.size() == 6 ? QSize(arguments.at(2).toInt(), arguments.at(3).toInt()) : QSize();
    const int scale = arguments.size() == 6 ? arguments.at(4).toInt() : 0;
    if (size.isEmpty() || scale <= 0) {
        std::fputs("Usage: veltrano-prerender-pictures SVG WIDTH HEIGHT SCALE OUTPUT\n", stderr);
        return 2;
    }
    const QImage image = svgImage(arguments.at(1), size, scale / 100.0);
    if (image.isNull()) {
        std::fprintf(stderr, "veltrano-prerender-pictures: cannot draw %s\n", argv[1]);
        return 1;
    }
    QFile output(arguments.at(5));
    const auto bytes = qint64(image.sizeInBytes());
    if (!output.open(QIODevice::WriteOnly) ||
        output.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes ||
        !output.flush()) {
        std::fprintf(stderr, "veltrano-prerender-pictures: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
