// The main of a fuzz target built without libFuzzer: runs every input named on the command
// line once (a folder stands for the files in it, in name order), so a corpus is replayed
// as a plain test. A failed property or a crash ends the program as it would end a fuzzer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    // A copy of its own, so reading past the input is seen by the address sanitizer.
    const QByteArray bytes = f.readAll();
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    std::fprintf(stderr, "Running: %s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(arg);
        if (info.isDir()) {
            const QDir dir(arg);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                ok = runFile(dir.filePath(name)) && ok;
                ++runs;
            }
        } else {
            ok = runFile(arg) && ok;
            ++runs;
        }
    }
    std::fprintf(stderr, "Executed %d inputs\n", runs);
    if (runs == 0) {
        std::fprintf(stderr, "no input to run\n");
        return 1;
    }
    return ok ? 0 : 1;
}
