// The one file that includes libarchive (see tar_gz.hpp).
#include "backup/tar_gz.hpp"

#include "backup/backup_file.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>

namespace backup {
namespace {

// libarchive's own words say what it found (English); an errno of its is
// said in ours.
std::string causa_libarchive(struct archive* a) {
    if (!a) return causa(ENOMEM);
    const int e = archive_errno(a);
    const char* s = archive_error_string(a);
    const std::string testo = s ? s : "";
    if (testo.find("runcated") != std::string::npos || testo.find("nexpected EOF") != std::string::npos ||
        testo.find("premature end") != std::string::npos)
        return "il file è troncato";
    // libarchive says a wrong format with EILSEQ, its own misuse with
    // EINVAL, anything else of its own with -1: not the system's errors.
    if (e > 0 && e != EILSEQ && e != EINVAL) return causa(e);
    return testo.empty() ? "file danneggiato" : "file danneggiato (" + testo + ")";
}

} // namespace

struct scrittore_tar::stato {
    struct archive* a = archive_write_new();
    ~stato() {
        if (a) archive_write_free(a);
    }
};

scrittore_tar::scrittore_tar() : s_(std::make_unique<stato>()) {}
scrittore_tar::~scrittore_tar() = default;

bool scrittore_tar::apri(int fd, int livello) {
    struct archive* a = s_->a;
    const std::string l = std::to_string(livello);
    return a && archive_write_set_format_ustar(a) == ARCHIVE_OK && archive_write_add_filter_gzip(a) == ARCHIVE_OK &&
           archive_write_set_filter_option(a, "gzip", "compression-level", l.c_str()) == ARCHIVE_OK &&
           archive_write_set_bytes_per_block(a, 64 * 1024) == ARCHIVE_OK &&
           archive_write_set_bytes_in_last_block(a, 1) == ARCHIVE_OK && archive_write_open_fd(a, fd) == ARCHIVE_OK;
}

bool scrittore_tar::intestazione(const std::string& nome, std::uint64_t misura, long long mtime) {
    archive_entry* e = archive_entry_new();
    if (!e) return false;
    archive_entry_set_pathname(e, nome.c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(misura));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_mtime(e, static_cast<time_t>(mtime), 0);
    const bool ok = archive_write_header(s_->a, e) == ARCHIVE_OK;
    archive_entry_free(e);
    return ok;
}

bool scrittore_tar::dati(const char* p, std::size_t n) {
    return archive_write_data(s_->a, p, n) == static_cast<la_ssize_t>(n);
}

bool scrittore_tar::chiudi() { return archive_write_close(s_->a) == ARCHIVE_OK; }

std::string scrittore_tar::errore() const { return causa_libarchive(s_->a); }

struct lettore_tar::stato {
    struct archive* a = archive_read_new();
    ~stato() {
        if (a) archive_read_free(a);
    }
};

lettore_tar::lettore_tar() : s_(std::make_unique<stato>()) {}
lettore_tar::~lettore_tar() = default;

bool lettore_tar::apri(int fd) {
    struct archive* a = s_->a;
    // Only the one format and the one filter a backup is written in.
    return a && archive_read_support_filter_gzip(a) == ARCHIVE_OK && archive_read_support_format_tar(a) == ARCHIVE_OK &&
           archive_read_open_fd(a, fd, 64 * 1024) == ARCHIVE_OK;
}

int lettore_tar::prossima(voce& v) {
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(s_->a, &e);
    if (r == ARCHIVE_EOF) return 0;
    if (r != ARCHIVE_OK) return -1;
    const char* p = archive_entry_pathname(e);
    v.nome = p ? p : "";
    v.collegamento = archive_entry_hardlink(e) || archive_entry_symlink(e) || archive_entry_filetype(e) == AE_IFLNK;
    v.normale = !v.collegamento && archive_entry_filetype(e) == AE_IFREG;
    v.misura_nota = archive_entry_size_is_set(e) && archive_entry_size(e) >= 0;
    v.misura = v.misura_nota ? static_cast<std::uint64_t>(archive_entry_size(e)) : 0;
    v.mtime = static_cast<long long>(archive_entry_mtime(e));
    return 1;
}

int lettore_tar::blocco(std::string_view& dati, std::uint64_t& da) {
    const void* p = nullptr;
    size_t n = 0;
    la_int64_t o = 0;
    const int r = archive_read_data_block(s_->a, &p, &n, &o);
    if (r == ARCHIVE_EOF) return 0;
    if (r != ARCHIVE_OK || o < 0) return -1;
    dati = std::string_view(static_cast<const char*>(p), n);
    da = static_cast<std::uint64_t>(o);
    return 1;
}

bool lettore_tar::gzip() const {
    return archive_filter_count(s_->a) >= 2 && archive_filter_code(s_->a, 0) == ARCHIVE_FILTER_GZIP;
}

std::string lettore_tar::errore() const { return causa_libarchive(s_->a); }

} // namespace backup
