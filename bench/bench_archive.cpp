// Backing up and restoring 200 MB of mixed data (text-like tables and
// incompressible bytes) through the archive engine, side by side with zlib's
// own deflate at level 9 and inflate doing the same job on the same files.
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// 200 MiB is split into kFiles equal files of 10,485,760 bytes each, and every benchmark reports
// kTotal bytes per iteration.
constexpr qint64 kTotal = 200ll * 1024 * 1024;
constexpr int kFiles = 20;
// Each benchmark runs exactly twice, and best keeps the faster of the two.
constexpr int kIterations = 2;

// All paths share one temporary folder, which is removed when the static in data() is destroyed at
// exit.
struct Data {
    QTemporaryDir dir;
    QStringList names;
    QString source() const { return dir.filePath(QStringLiteral("dati")); }
    QString archive() const { return dir.filePath(QStringLiteral("Backup.mmm")); }
    QString zlibFile() const { return dir.filePath(QStringLiteral("dati.zlib")); }
    QString engineOut() const { return dir.filePath(QStringLiteral("ripristino")); }
    QString zlibOut() const { return dir.filePath(QStringLiteral("ripristino-zlib")); }
};

// Three files in four are tables of a data folder, one in four is noise.
Data &data()
{
    // Built once on the first call and from a fixed seed, so every run of the program packs
    // identical bytes.
    static Data d = [] {
        Data out;
        QDir().mkpath(out.source());
        QRandomGenerator rng(2024);
        const char *names[] = {"ROSSI MARIO", "BIANCHI SRL", "VERDI & FIGLI", "ESPOSITO SNC",
                               "COLOMBO SPA", "RICCI LUIGI", "MARINO IMPIANTI", "GRECO ELETTRO"};
        const char *cities[] = {"ROMA", "MILANO", "TORINO", "NAPOLI", "BOLOGNA", "FIRENZE"};
        const qint64 perFile = kTotal / kFiles;
        for (int f = 0; f < kFiles; ++f) {
            QByteArray bytes;
            bytes.reserve(perFile);
            // Files 3, 7, 11, 15 and 19 are random bytes: perFile / 4 = 2,621,440 words of 32 bits
            // fill the 10 MiB exactly.
            if (f % 4 == 3) {
                bytes.resize(perFile);
                rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), perFile / 4);
            } else {
                char line[256];
                // The other files are semicolon-separated records with repeated names and cities,
                // the compressible kind, appended until the file is full.
                while (bytes.size() < perFile) {
                    const int n = std::snprintf(
                        line, sizeof line, "%08u;%-24s;VIA %s %u;%05u;%-12s;IT%011u;%12.2f;%s\n",
                        rng.bounded(100000000u), names[rng.bounded(8)], cities[rng.bounded(6)],
                        rng.bounded(300u), rng.bounded(99999u), cities[rng.bounded(6)],
                        rng.bounded(100000000u), rng.bounded(10000000u) / 100.0,
                        rng.bounded(2u) ? "S" : "N");
                    bytes.append(line, n);
                }
                // The last record usually overshoots, so it is cut to keep every file exactly
                // perFile bytes.
                bytes.truncate(perFile);
            }
            // The files are named TAB00.DBF to TAB19.DBF, zero-padded to two digits.
            const QString name = QStringLiteral("TAB%1.DBF").arg(f, 2, 10, QLatin1Char('0'));
            QFile file(QDir(out.source()).filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            out.names << name;
        }
        return out;
    }();
    return d;
}

// Filled by timed and read by main after all benchmarks end; in main, a name missing from it gives
// a ratio of 0.
std::map<std::string, double> best; // seconds per run, the fastest of the iterations

template <typename F>
void timed(benchmark::State &state, const char *name, F &&body)
{
    // Only body is timed, and UseManualTime makes the library report that time instead of its own.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        body();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        auto it = best.find(name);
        // Keeps the fastest iteration, so the summary in main uses the fastest pass.
        if (it == best.end() || s < it->second)
            best[name] = s;
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void backupWith(benchmark::State &state, const char *name, int threads)
{
    Data &d = data();
    timed(state, name, [&] {
        // Removed first so that each iteration starts with no archive file on disk.
        QFile::remove(d.archive());
        archive::TArchiver a;
        a.setThreadCount(threads);
        // Maximum compression, to compare against deflate at level 9.
        a.setCompressionLevel(archive::TCompressionLevel::clMaximum);
        a.setFileName(d.archive());
        a.open();
        a.addDirectory(d.source());
        a.close();
    });
}

// Every core compresses blocks (the default).
void BM_EngineBackup(benchmark::State &state)
{
    backupWith(state, "engine-backup", QThread::idealThreadCount());
}

void BM_EngineBackupOneThread(benchmark::State &state)
{
    backupWith(state, "engine-backup-1", 1);
}

void BM_ZlibDeflate(benchmark::State &state)
{
    Data &d = data();
    timed(state, "zlib-deflate", [&] {
        z_stream z{};
        // One deflate stream at level 9 runs across all the files and is written to a single file.
        deflateInit(&z, 9);
        QFile out(d.zlibFile());
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        std::vector<unsigned char> buffer(1 << 20);
        for (int f = 0; f < d.names.size(); ++f) {
            QFile in(QDir(d.source()).filePath(d.names[f]));
            in.open(QIODevice::ReadOnly);
            const QByteArray bytes = in.readAll();
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
            z.avail_in = uInt(bytes.size());
            // Only the last file finishes the stream; earlier files use Z_NO_FLUSH, so the
            // compressor may carry input across file boundaries.
            const int flush = f + 1 == d.names.size() ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            // Drains output into the 1 MiB buffer: a full buffer means deflate may have more to
            // give, and on the last file the loop runs until Z_STREAM_END.
            do {
                z.next_out = buffer.data();
                z.avail_out = uInt(buffer.size());
                rc = deflate(&z, flush);
                out.write(reinterpret_cast<const char *>(buffer.data()), qint64(buffer.size() - z.avail_out));
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        }
        deflateEnd(&z);
    });
}

void BM_EngineRestore(benchmark::State &state)
{
    Data &d = data();
    // Reads the archive written by the backup benchmarks registered before it.
    timed(state, "engine-restore", [&] {
        archive::TExtractor x;
        x.setRestoreAction(archive::TRestoreAction::raOverwrite);
        x.setFileName(d.archive());
        x.setExtractPath(d.engineOut());
        x.open();
        x.extractFiles();
        x.close();
    });
}

void BM_ZlibInflate(benchmark::State &state)
{
    Data &d = data();
    QDir().mkpath(d.zlibOut());
    const qint64 perFile = kTotal / kFiles;
    timed(state, "zlib-inflate", [&] {
        // Reads dati.zlib, which BM_ZlibDeflate wrote and which is registered before this
        // benchmark.
        QFile in(d.zlibFile());
        in.open(QIODevice::ReadOnly);
        const QByteArray packed = in.readAll();
        z_stream z{};
        inflateInit(&z);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
        z.avail_in = uInt(packed.size());
        // The buffer holds one file's worth of output: since every file is perFile bytes and the
        // stream holds them back to back, each inflate call fills the buffer and stops at the next
        // file's first byte.
        QByteArray file(perFile, Qt::Uninitialized);
        for (const QString &name : d.names) {
            z.next_out = reinterpret_cast<Bytef *>(file.data());
            z.avail_out = uInt(file.size());
            // Z_SYNC_FLUSH returns whatever fits in the buffer; the stream is ended only by
            // inflateEnd, after the last file.
            inflate(&z, Z_SYNC_FLUSH);
            QFile out(QDir(d.zlibOut()).filePath(name));
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            out.write(file.constData(), file.size() - z.avail_out);
        }
        inflateEnd(&z);
    });
}

// Registration order is run order: the restore and inflate benchmarks read what the backup and
// deflate ones left on disk.
BENCHMARK(BM_EngineBackupOneThread)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBackup)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRestore)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Generates the 200 MiB before any benchmark prints or runs.
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Data &d = data();
    // The ratio of the fastest times, or 0.0 when either benchmark did not run, for example when a
    // filter skipped it.
    auto ratio = [](const char *a, const char *b) {
        return best.count(a) && best.count(b) ? best[a] / best[b] : 0.0;
    };
    // These are the sizes of the files as the last iterations left them.
    const double archiveSize = double(QFileInfo(d.archive()).size());
    const double zlibSize = double(QFileInfo(d.zlibFile()).size());
    std::printf("\nengine / zlib time, backup (deflate 9), one thread: %.3f\n",
                ratio("engine-backup-1", "zlib-deflate"));
    std::printf("engine / zlib time, backup (deflate 9), %d threads: %.3f\n", QThread::idealThreadCount(),
                ratio("engine-backup", "zlib-deflate"));
    // The inverse of the threaded time ratio: 2.50 means the engine took 0.4 of zlib's time.
    const double speedUp = ratio("zlib-deflate", "engine-backup");
    std::printf("backup speed-up against single-stream zlib level 9: %.2fx\n", speedUp);
    std::printf("engine / zlib time, restore (inflate):  %.3f\n", ratio("engine-restore", "zlib-inflate"));
    // Original size over packed size: 200 MiB packed into 100 MiB prints 2.000.
    if (archiveSize > 0 && zlibSize > 0)
        std::printf("compression ratio: engine %.3f, zlib %.3f (original / packed)\n",
                    double(kTotal) / archiveSize, double(kTotal) / zlibSize);
    return 0;
}
