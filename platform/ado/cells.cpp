#include "platform/ado/cells.h"

#include "platform/tsql/datetime.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ado {

namespace {

// Larger storage is given back to the system rather than kept.
constexpr size_t kKeepBytes = 64u << 20;

// Whether UTF-8 text is plain ASCII, eight bytes at a time: such a text becomes a QString by
// widening its bytes, which costs a fraction of decoding UTF-8. The last bytes are read as one
// word that overlaps the one before, rather than one by one.
bool isAscii(const char* p, size_t n) {
    std::uint64_t bits = 0;
    if (n >= 8) {
        std::uint64_t word;
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, p + i, 8);
            bits |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        bits |= word;
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        bits = first | last;
    } else {
        for (size_t i = 0; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
    }
    return (bits & 0x8080808080808080ull) == 0;
}

}  // namespace

template <typename T>
void Cells::Block<T>::reserve(size_t items) {
    if (items <= capacity) return;
    void* grown = std::realloc(data, items * sizeof(T));
    if (!grown) throw std::bad_alloc();
    data = static_cast<T*>(grown);
    capacity = items;
}

thread_local Cells::Spare Cells::spare_;

Cells::Spare::~Spare() {
    cells.release();
    buffer.release();
}

Cells::Cells() = default;

Cells::~Cells() {
    recycle();
}

Cells::Cells(Cells&& other) noexcept
    : recent_(std::move(other.recent_)),
      cells_(other.cells_),
      buffer_(other.buffer_),
      values_(std::move(other.values_)) {
    other.cells_ = {};
    other.buffer_ = {};
}

Cells& Cells::operator=(Cells&& other) noexcept {
    if (this != &other) {
        recycle();
        cells_.swap(other.cells_);
        buffer_.swap(other.buffer_);
        values_ = std::move(other.values_);
        recent_ = std::move(other.recent_);
    }
    return *this;
}

Cells::Cells(const Cells& other) {
    copyFrom(other);
}

Cells& Cells::operator=(const Cells& other) {
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

void Cells::copyFrom(const Cells& other) {
    cells_.reserve(other.cells_.size);
    if (other.cells_.size > 0)
        std::memcpy(cells_.data, other.cells_.data, other.cells_.size * sizeof(Cell));
    cells_.size = other.cells_.size;
    buffer_.reserve(other.buffer_.size);
    if (other.buffer_.size > 0) std::memcpy(buffer_.data, other.buffer_.data, other.buffer_.size);
    buffer_.size = other.buffer_.size;
    values_ = other.values_;
}

void Cells::takeSpare() {
    if (!spare_.full || cells_.capacity > 0 || buffer_.capacity > 0) return;
    cells_.swap(spare_.cells);
    buffer_.swap(spare_.buffer);
    spare_.full = false;
}

void Cells::recycle() {
    recent_.clear();
    if (!spare_.full && cells_.capacity > 0 && cells_.bytes() + buffer_.bytes() <= kKeepBytes) {
        cells_.size = 0;
        buffer_.size = 0;
        spare_.cells.swap(cells_);
        spare_.buffer.swap(buffer_);
        spare_.full = true;
    }
    cells_.release();
    buffer_.release();
}

void Cells::growCells() {
    takeSpare();
    if (cells_.size < cells_.capacity) return;
    cells_.reserve(std::max<size_t>(64, cells_.capacity * 2));
}

std::uint64_t Cells::store(const char* bytes, size_t n) {
    if (buffer_.capacity - buffer_.size < n)
        buffer_.reserve(std::max({size_t{4096}, buffer_.capacity * 2, buffer_.size + n}));
    const size_t at = buffer_.size;
    if (n > 0) std::memcpy(buffer_.data + at, bytes, n);
    buffer_.size += n;
    return at;
}

void Cells::appendText(const char* utf8, int length, bool dateText) {
    const auto n = static_cast<std::uint32_t>(length);
    // A date's text is read as a date, or decoded whole when it is none: what it is made of is
    // not asked.
    const bool ascii = !dateText && isAscii(utf8, n);
    if (n <= kInlineText) {
        Cell& c = push(Tag::Null);
        c.head = static_cast<std::uint8_t>(kInline | (ascii ? kInlineAscii : 0) |
                                           (dateText ? kInlineDate : 0) | n);
        if (n > 0) std::memcpy(c.inlineText(), utf8, n);
        return;
    }
    Cell& c = push(dateText ? Tag::DateText : ascii ? Tag::Ascii : Tag::Text);
    c.length = n;
    c.u.at = store(utf8, n);
}

void Cells::appendBytes(const char* data, int length) {
    Cell& c = push(Tag::Bytes);
    c.length = static_cast<std::uint32_t>(length);
    c.u.at = store(data, static_cast<size_t>(length));
}

Cells::Cell Cells::stored(const vb::Variant& value) {
    Cell c;
    switch (value.type()) {
        case vb::Variant::Type::Null:
            break;
        case vb::Variant::Type::Integer:
            c.head = static_cast<std::uint8_t>(Tag::Int16);
            c.u.i = static_cast<std::int64_t>(value.number());
            break;
        case vb::Variant::Type::Long:
            c.head = static_cast<std::uint8_t>(Tag::Int32);
            c.u.i = static_cast<std::int64_t>(value.number());
            break;
        case vb::Variant::Type::Double:
            c.head = static_cast<std::uint8_t>(Tag::Double);
            c.u.d = value.number();
            break;
        case vb::Variant::Type::Currency:
            c.head = static_cast<std::uint8_t>(Tag::Currency);
            c.u.i = value.currency().scaled();
            break;
        default:
            c.head = static_cast<std::uint8_t>(Tag::Value);
            c.u.at = values_.size();
            values_.push_back(value);
            break;
    }
    return c;
}

void Cells::append(const vb::Variant& value) {
    const Cell c = stored(value);
    push(Tag::Null) = c;
}

void Cells::set(size_t index, const vb::Variant& value) {
    cells_.data[index] = stored(value);
}

QString Cells::text(const char* bytes, std::uint32_t length, bool ascii) const {
    const auto make = [&] {
        return ascii ? QString::fromLatin1(bytes, static_cast<qsizetype>(length))
                     : QString::fromUtf8(bytes, static_cast<qsizetype>(length));
    };
    // Long texts (descriptions, statements) seldom repeat and are not worth the comparison.
    if (length > kShortText || length == 0) return make();
    // The hash of the first and last eight bytes (or fewer) and the length.
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, bytes, std::min<std::uint32_t>(length, 8));
    if (length > 8) std::memcpy(&tail, bytes + length - 8, 8);
    const std::uint64_t hash = (head * 0x9E3779B97F4A7C15ull) ^ (tail + length);
    if (recent_.empty()) recent_.resize(kRecent);
    Recent& r = recent_[(hash >> 56) % kRecent];
    // The bytes are compared with a copy of their own: the buffer may have been cleared and
    // written again since (a result read row by row reuses it).
    if (r.length == length && std::memcmp(r.bytes, bytes, length) == 0) return r.text;
    std::memcpy(r.bytes, bytes, length);
    r.length = length;
    r.text = make();
    return r.text;
}

vb::Variant Cells::dateOrText(const char* utf8, std::uint32_t length) {
    if (auto d = tsql::readDateTime(utf8, static_cast<int>(length))) return *d;
    return QString::fromUtf8(utf8, static_cast<qsizetype>(length));
}

vb::Variant Cells::value(size_t index) const {
    const Cell& c = cells_.data[index];
    if (c.head & kInline) {
        const std::uint32_t n = c.head & kInlineLength;
        if (c.head & kInlineDate) return dateOrText(c.inlineText(), n);
        return text(c.inlineText(), n, (c.head & kInlineAscii) != 0);
    }
    switch (static_cast<Tag>(c.head)) {
        case Tag::Null:
            return vb::Variant::null();
        case Tag::Int16:
            return vb::Variant(static_cast<std::int16_t>(c.u.i));
        case Tag::Int32:
            return vb::Variant(static_cast<int>(c.u.i));
        case Tag::Int64:
            return vb::Variant(static_cast<long long>(c.u.i));
        case Tag::Double:
            return c.u.d;
        case Tag::Currency:
            return vb::Currency::fromScaled(c.u.i);
        case Tag::Ascii:
        case Tag::Text:
            return text(buffer_.data + c.u.at, c.length,
                        c.head == static_cast<std::uint8_t>(Tag::Ascii));
        case Tag::DateText:
            return dateOrText(buffer_.data + c.u.at, c.length);
        case Tag::Bytes:
            // Empty bytes are empty, never null, whether or not the buffer has storage yet.
            return QByteArray(c.length > 0 ? buffer_.data + c.u.at : "",
                              static_cast<qsizetype>(c.length));
        case Tag::Value:
            return values_[c.u.at];
    }
    return vb::Variant::null();
}

}  // namespace ado
