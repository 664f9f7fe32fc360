/*
 * Sends one e-mail over SMTP through libcurl, from the mailbox of the signed-in user, with
 * optional copies, hidden copies and one attached file. EnvCorreo is the whole path: it reads the
 * settings and the sender's mailbox, configures a session, parses the address lists, builds the
 * message text and hands envelope and text to the library. Display names, the subject and file
 * names pass through encoding helpers before they enter a header, and addresses through
 * CheckedAddress. TExchange owns the handles and buffers the session points at. Failures come out
 * as rt::Exception, with a prefix of their own for those of setup and connection.
 */
#include "module/DtmGnMailCliente.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "module/ModuleFolder.h"
#include "rt/Exception.h"
#include "rt/IniFile.h"
#include "rt/SecretBox.h"
#include "rt/Text.h"

namespace module {

namespace {

constexpr const char* kSettingsVariable = "ZN_MAIL_SETTINGS";
// The installation's settings folder and the file in it.
constexpr const char* kSettingsFolder = "Version";
constexpr const char* kSettingsFileName = "Textos.ini";
// Seconds the exchange waits to connect, for an answer, or while nothing
// moves, unless the settings give another figure.
constexpr int64_t kDefaultWaitSeconds = 30;
constexpr const char* kNoRecipient = "El correo no tiene destinatarios.";
constexpr const char* kSection = "CORREO";
constexpr const char* kDefaultDomain = "zumbra.local";
constexpr const char* kConnectError = "Error Conectando al SMTP :\r";
constexpr const char* kNoClient = "No se pudo crear el cliente SMTP";
constexpr const char* kNoServer = "No se encontró el Servidor de Correos, Verificar Textos.ini";
constexpr const char* kMailBoxQuery =
    " SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR "
    " WHERE (UPPER (COD_USUA) = UPPER (:P_COD_USUA)) ";
// Base64 never yields '=' followed by '_', so no encoded line can match it.
constexpr const char* kBoundary = "=_ZnMail_Part_0";

// --- Message text -----------------------------------------------------------

std::string Base64(std::string_view data) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr size_t kLineLength = 76;
  std::string out;
  // Each 3 bytes give 4 characters, and each 57 bytes fill a line of 76 and may add a
  // two-character line end; the extra 8 leave room for the last, partial group.
  out.reserve(data.size() / 3 * 4 + data.size() / 57 * 2 + 8);
  size_t column = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    const size_t left = data.size() - i;
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes. A lone "M" (0x4D)
    // gives 0x4D0000, so the indexes 19 and 16, and the result is "TQ==".
    uint32_t n = static_cast<uint8_t>(data[i]) << 16;
    if (left > 1) n |= static_cast<uint8_t>(data[i + 1]) << 8;
    if (left > 2) n |= static_cast<uint8_t>(data[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += left > 1 ? kAlphabet[(n >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[n & 63] : '=';
    column += 4;
    // The line is broken only when another group follows, so the result never ends in a line
    // break: 57 bytes give one full line, and 58 bytes start a second.
    if (column >= kLineLength && left > 3) {
      out += "\r\n";
      column = 0;
    }
  }
  return out;
}

// Printable ASCII only: such a text may stand in a header as it is.
bool IsPlainHeaderText(std::string_view text) {
  // A longer text counts as not plain, so that it is encoded and folded. The limit stays below the
  // 998 characters a mail line may have.
  constexpr size_t kLongest = 900;
  if (text.size() > kLongest) return false;
  // CR and LF fail this test, so a plain text cannot start a header line of its own. Bytes from
  // 0x80 up fail too: as negative values where char is signed, as large ones where it is not.
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The text as UTF-8 encoded words of at most 45 bytes each (whole characters),
// one per folded line.
std::string EncodedWords(std::string_view text) {
  // 45 bytes become 60 Base64 characters, and the 12 of the wrapper make 72, within the 75 an
  // encoded word may have. Base64 also puts no line break into so short a text.
  constexpr size_t kChunk = 45;
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(start + kChunk, text.size());
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a two-byte character starts at
    // offset 44, the cut at 45 falls inside it and moves back to 44. The test against start + 1
    // keeps at least one byte in each word, so malformed text cannot stall the loop.
    while (end < text.size() && end > start + 1 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
      --end;
    // The space after the line end marks a folded header line, and a reader drops it between two
    // encoded words.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(text.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

std::string HeaderText(std::string_view text) {
  return IsPlainHeaderText(text) ? std::string(text) : EncodedWords(text);
}

// A display name: quoted when plain, encoded words otherwise.
std::string DisplayName(std::string_view name) {
  if (!IsPlainHeaderText(name)) return EncodedWords(name);
  std::string out = "\"";
  for (const char c : name) {
    // Inside the quotes these two marks need a backslash, or the name would end early: A"B becomes
    // "A\"B".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Bytes other than letters, digits and a few safe marks as %XX, so that a file
// name cannot break the header it stands in.
std::string PercentEncoded(std::string_view text) {
  return rt::PercentEncoded(text, "-._~!$&+^`|");
}

// A file name parameter: quoted when plain, in its UTF-8 extended form else.
std::string FileNameParameter(const std::string& key, const std::string& name) {
  // A name with a quote mark or a backslash is not escaped but goes to the extended form, like one
  // outside ASCII: "año.pdf" becomes filename*=UTF-8''a%C3%B1o.pdf.
  const bool plain = IsPlainHeaderText(name) && name.find_first_of("\"\\") == std::string::npos;
  if (plain) return key + "=\"" + name + "\"";
  return key + "*=UTF-8''" + PercentEncoded(name);
}

std::string DateHeader() {
  // Mail dates use the English names, so they are written out here and do not depend on the
  // locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

// Lines end in CR LF, as mail text must.
std::string MailLines(std::string_view text) {
  // Existing CR LF pairs are first reduced to LF; otherwise the second replacement would turn them
  // into CR CR LF.
  return rt::ReplaceAll(rt::ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n");
}

// --- Addresses --------------------------------------------------------------

struct TAddress {
  std::string Name;
  std::string Address;
};

// A mailbox address: no blanks, control characters or marks that would end
// it in an SMTP command or a header.
bool IsMailAddress(std::string_view address) {
  if (address.empty()) return false;
  for (const char c : address) {
    // As an unsigned value a byte above 0x7F is not taken for a control character, so addresses
    // outside ASCII pass.
    const auto byte = static_cast<uint8_t>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
    if (std::string_view("<>(),;\"\\").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// The address is returned so that the check can stand inside an assignment. `item` is the entry as
// it was typed, so the message shows all of it.
std::string CheckedAddress(std::string address, std::string_view item) {
  if (!IsMailAddress(address))
    throw rt::Exception("Dirección de correo no válida: " + std::string(item));
  return address;
}

// "address" or "name <address>" (the name possibly in double quotes).
TAddress ParseAddress(std::string_view item) {
  const std::string text = rt::Trim(item);
  TAddress result;
  // The last "<" is taken, so one inside a quoted name stays part of the name.
  const size_t open = text.rfind('<');
  if (open != std::string::npos && text.back() == '>') {
    std::string name = rt::Trim(std::string_view(text).substr(0, open));
    // A lone quote mark is both front and back; the size test keeps it from being taken for a
    // pair, which would make size() - 2 wrap around.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    result.Name = std::move(name);
    // The count leaves out both brackets: in "A <xyz>" open is 2 and the size 7, so 3 characters
    // are taken from position 3.
    result.Address = CheckedAddress(
        rt::Trim(std::string_view(text).substr(open + 1, text.size() - open - 2)), item);
  } else {
    result.Address = CheckedAddress(text, item);
  }
  return result;
}

// Addresses separated by "," or ";" outside double quotes and angle brackets;
// empty items are skipped.
std::vector<TAddress> ParseAddressList(std::string_view text) {
  std::vector<TAddress> list;
  bool quoted = false;
  bool inBrackets = false;
  size_t start = 0;
  // Blank items add nothing, so "a;;b;" gives two addresses and a blank text an empty list. An
  // invalid item raises and ends the whole parse.
  const auto flush = [&](size_t end) {
    const std::string_view item = text.substr(start, end - start);
    if (!rt::Trim(item).empty()) list.push_back(ParseAddress(item));
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '<') {
      inBrackets = true;
    } else if (!quoted && c == '>') {
      inBrackets = false;
    } else if (!quoted && !inBrackets && (c == ',' || c == ';')) {
      flush(i);
      start = i + 1;
    }
  }
  // The last item has no separator after it, so it is added here.
  flush(text.size());
  return list;
}

std::string RenderAddress(const TAddress& address) {
  if (address.Name.empty()) return address.Address;
  return DisplayName(address.Name) + " <" + address.Address + ">";
}

std::string RenderAddressList(const std::vector<TAddress>& list) {
  std::string out;
  for (const TAddress& address : list) {
    // Each further address goes on a folded line of its own, so a long list does not make one long
    // header line.
    if (!out.empty()) out += ",\r\n ";
    out += RenderAddress(address);
  }
  return out;
}

// --- Attachment -------------------------------------------------------------

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtensionOf(const std::string& fileName) {
  // The dot stays in the result, as the comparisons with ".pdf" and ".html" need; "a.tar.gz" gives
  // ".gz".
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ReadAttachment(const std::string& path) {
  // With an error code the check returns false where it would otherwise throw, so a missing path,
  // a folder and an unreadable file all end in the same message.
  std::error_code error;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open()) throw rt::Exception("No se puede abrir el archivo " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct TAttachment {
  std::string FileName;
  std::string PartType;
  std::string MessageType;
  std::string Content;
};

// A message with a file is a mixed one: the body, then the file. The file's
// content type goes by its extension in any letter case: ".pdf" and ".html"
// have their own, every other one is plain bytes.
TAttachment MakeAttachment(const std::string& path) {
  TAttachment attachment;
  attachment.FileName = FileNameOf(path);
  attachment.Content = ReadAttachment(path);
  const std::string extension = ExtensionOf(attachment.FileName);
  attachment.PartType = "application/octet-stream";
  attachment.MessageType = "multipart/mixed";
  if (rt::SameText(extension, ".pdf"))
    attachment.PartType = "application/pdf";
  else if (rt::SameText(extension, ".html"))
    attachment.PartType = "text/html";
  return attachment;
}

// There is no field for hidden copies: their addresses go into the envelope only, so no header
// shows them to the other recipients.
struct TMessage {
  TAddress From;
  std::vector<TAddress> To;
  std::vector<TAddress> Cc;
  std::string Subject;
  std::string Body;
  std::string Domain;
};

std::string BuildMessage(const TMessage& message, const TAttachment* attachment) {
  std::string text = "Date: " + DateHeader() + "\r\n";
  text += "From: " + RenderAddress(message.From) + "\r\n";
  if (!message.To.empty()) text += "To: " + RenderAddressList(message.To) + "\r\n";
  if (!message.Cc.empty()) text += "Cc: " + RenderAddressList(message.Cc) + "\r\n";
  text += "Subject: " + HeaderText(message.Subject) + "\r\n";
  text += "MIME-Version: 1.0\r\n";
  // This text opens with its own headers, so it serves two uses: without a file it completes the
  // message's headers, and with one it is the first part after a delimiter.
  const std::string body =
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n" +
      Base64(MailLines(message.Body)) + "\r\n";
  if (attachment == nullptr) return text + body;
  // Each part begins with this line, and the last one in the message carries two more hyphens to
  // close it.
  const std::string delimiter = std::string("--") + kBoundary;
  text += "Content-Type: " + attachment->MessageType + "; charset=UTF-8; boundary=\"" + kBoundary +
          "\"\r\n\r\n";
  text += delimiter + "\r\n" + body;
  text += delimiter + "\r\n";
  text += "Content-Type: " + attachment->PartType + "; " +
          FileNameParameter("name", attachment->FileName) + "\r\n";
  text += "Content-Transfer-Encoding: base64\r\n";
  text += "Content-Disposition: attachment; " +
          FileNameParameter("filename", attachment->FileName) + "\r\n";
  // The file name is percent-encoded here even when it is plain, because blanks or angle brackets
  // would break the identifier.
  text +=
      "Content-ID: <" + PercentEncoded(attachment->FileName) + "@" + message.Domain + ">\r\n\r\n";
  text += Base64(attachment->Content) + "\r\n";
  return text + delimiter + "--\r\n";
}

// --- SMTP exchange ----------------------------------------------------------

struct TCurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
template <class T>
using TCurlPtr = std::unique_ptr<T, TCurlFree>;

// curl_easy_setopt takes a variable argument and cannot convert it, so the value must already have
// the type the option expects. That is why callers pass 1L and cast to long or curl_off_t.
template <class T>
void SetOption(CURL* curl, CURLoption option, T value) {
  const CURLcode code = curl_easy_setopt(curl, option, value);
  if (code != CURLE_OK) throw rt::Exception(curl_easy_strerror(code));
}

void SetUrlPart(CURLU* url, CURLUPart part, const std::string& value) {
  const CURLUcode code = curl_url_set(url, part, value.c_str(), 0);
  if (code != CURLUE_OK) throw rt::Exception(curl_url_strerror(code) + (": " + value));
}

struct TUpload {
  std::string_view Text;
  size_t Sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* data) {
  auto& upload = *static_cast<TUpload*>(data);
  // With 100 bytes of text and a buffer of 64, successive calls return 64, 36 and then 0, which
  // tells the library that the text has ended.
  const size_t length = std::min(size * count, upload.Text.size() - upload.Sent);
  upload.Text.copy(buffer, length, upload.Sent);
  upload.Sent += length;
  return length;
}

// What the server answers outside the exchange itself goes nowhere.
size_t DiscardAnswer(char*, size_t size, size_t count, void*) {
  // The full size must be returned, since the library takes a smaller count as a write error and
  // ends the transfer.
  return size * count;
}

// Runs once the connection stands: greeting, EHLO, TLS and authentication
// done, before MAIL FROM.
int MarkConnected(void* connected, char*, char*, int, int) {
  *static_cast<bool*>(connected) = true;
  return CURL_PREREQFUNC_OK;
}

// What the session points at is declared before it, so that the session is
// cleaned up (sending QUIT) while all of it still stands.
struct TExchange {
  // The library keeps the addresses of this buffer, of Connected and of Upload, so a TExchange
  // must stay in place once its session is configured.
  char Error[CURL_ERROR_SIZE] = "";
  bool Connected = false;
  TUpload Upload;
  TCurlPtr<curl_slist> Recipients;
  TCurlPtr<CURLU> Url;
  TCurlPtr<CURL> Curl;
};

CURL* NewSession() {
  // The static makes the library's global setup run once per process, at the first session. Its
  // result is kept, so after a failure later calls fail as well.
  static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = initialised == CURLE_OK ? curl_easy_init() : nullptr;
  if (curl == nullptr) throw rt::Exception(kNoClient);
  return curl;
}

// The server, TLS and time limits of the exchange; raises on an option the
// library refuses.
void Configure(TExchange& exchange, const std::string& host, int64_t port, bool implicitTls,
               bool explicitTls, int64_t waitSeconds, const std::string& trustedCertificates) {
  CURL* curl = exchange.Curl.get();
  exchange.Url.reset(curl_url());
  if (!exchange.Url) throw rt::Exception(kNoClient);
  // "smtps" speaks TLS from the first byte, while "smtp" starts in plain text and may change to
  // TLS later with STARTTLS.
  SetUrlPart(exchange.Url.get(), CURLUPART_SCHEME, implicitTls ? "smtps" : "smtp");
  SetUrlPart(exchange.Url.get(), CURLUPART_HOST, host);
  // Port 0 stands for "not set" and is left out, so the library uses the default of the scheme: 25
  // for smtp, 465 for smtps.
  if (port != 0) SetUrlPart(exchange.Url.get(), CURLUPART_PORT, std::to_string(port));
  SetOption(curl, CURLOPT_CURLU, exchange.Url.get());
  // The time limits then work without signals, which a program with several threads needs.
  SetOption(curl, CURLOPT_NOSIGNAL, 1L);
  SetOption(curl, CURLOPT_ERRORBUFFER, exchange.Error);
  SetOption(curl, CURLOPT_WRITEFUNCTION, &DiscardAnswer);
  // A server that goes silent cannot hold the program: connecting, each
  // answer and a stalled transfer have their limit.
  const long wait = static_cast<long>(waitSeconds);
  SetOption(curl, CURLOPT_CONNECTTIMEOUT, wait);
  SetOption(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, wait);
  // The transfer ends when it stays below one byte per second for the whole wait. There is no
  // limit on the total time, so a large file may take long while bytes keep moving.
  SetOption(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  SetOption(curl, CURLOPT_LOW_SPEED_TIME, wait);
  // The server's certificate must be trusted and name the server.
  SetOption(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  SetOption(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Without a file of its own the installation relies on the library's default certificate store.
  if (!trustedCertificates.empty()) SetOption(curl, CURLOPT_CAINFO, trustedCertificates.c_str());
  SetOption(curl, CURLOPT_USE_SSL,
            explicitTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_NONE));
  SetOption(curl, CURLOPT_PREREQFUNCTION, &MarkConnected);
  SetOption(curl, CURLOPT_PREREQDATA, &exchange.Connected);
}

// The mailbox's sign-in. The stored password is sealed; it is opened here,
// only to hand it to the library for the login, and wiped at once.
void SetLogin(TExchange& exchange, const std::string& user, const suite::TSecret& sealed) {
  CURL* curl = exchange.Curl.get();
  SetOption(curl, CURLOPT_USERNAME, user.c_str());
  const suite::TSecret password(rt::SecretBox::FromSetting().Open(sealed.Reveal()));
  // The library copies the strings it is given, so the opened password may go at the end of this
  // function.
  SetOption(curl, CURLOPT_PASSWORD, password.Reveal().c_str());
}

void SetEnvelope(TExchange& exchange, const std::string& from,
                 const std::vector<std::string>& recipients, const std::string& message) {
  CURL* curl = exchange.Curl.get();
  for (const std::string& recipient : recipients) {
    curl_slist* list =
        curl_slist_append(exchange.Recipients.get(), ("<" + recipient + ">").c_str());
    if (list == nullptr) throw rt::Exception(kNoClient);
    // Appending returns the head of the same list after the first time. The pointer is released
    // before it is reset, because a plain reset would free the list it is about to hold. On a
    // failed append the old list is still owned and gets freed.
    exchange.Recipients.release();
    exchange.Recipients.reset(list);
  }
  // Upload only views the text, and the recipient list is not copied by the library either, so
  // both must last until the transfer has ended.
  exchange.Upload.Text = message;
  SetOption(curl, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
  SetOption(curl, CURLOPT_MAIL_RCPT, exchange.Recipients.get());
  SetOption(curl, CURLOPT_UPLOAD, 1L);
  SetOption(curl, CURLOPT_READFUNCTION, &ReadUpload);
  SetOption(curl, CURLOPT_READDATA, &exchange.Upload);
  // Knowing the size beforehand lets the library announce it to a server that supports this.
  SetOption(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
}

rt::Exception ConnectionFailure(const std::string& reason) {
  return rt::Exception(kConnectError + reason);
}

}  // namespace

TDtmGnMailCliente::TDtmGnMailCliente() {
  SetName("DtmGnMailCliente");
  qry_temporal_.SetSAuditFields(true);
}

std::string TDtmGnMailCliente::MailSettingsFile() {
  const char* setting = std::getenv(kSettingsVariable);
  // A variable that is set but empty counts as not set.
  if (setting != nullptr && *setting != '\0') return setting;
  // The settings folder lies beside the module's folder: for /opt/x/bin the file is
  // /opt/x/Version/Textos.ini.
  const std::filesystem::path installation = std::filesystem::path(ModuleFolder()).parent_path();
  return (installation / kSettingsFolder / kSettingsFileName).string();
}

TDtmGnMailCliente::TMailSettings TDtmGnMailCliente::LeerConfiguracion() {
  const rt::TIniFile ini(MailSettingsFile());
  // Only "S", in either letter case, switches a flag on; a missing key or another value leaves it
  // off.
  const auto flag = [&](const char* key) {
    return rt::SameText(ini.ReadString(kSection, key, "N"), "S");
  };
  TMailSettings settings;
  settings.Servidor = rt::Trim(ini.ReadString(kSection, "SERVIDOR", ""));
  settings.Port = ini.ReadInteger(kSection, "PORT", 0);
  settings.UseSsl = flag("USEASSL");
  settings.UseExchange = flag("USEAEXCHANGE");
  settings.UseTls = flag("USETLS");
  settings.TiempoEspera = ini.ReadInteger(kSection, "TIEMPOESPERA", kDefaultWaitSeconds);
  // Zero would make the library fall back on its own limits, so zero and negative figures take the
  // default wait.
  if (settings.TiempoEspera <= 0) settings.TiempoEspera = kDefaultWaitSeconds;
  settings.Certificados = rt::Trim(ini.ReadString(kSection, "CERTIFICADOS", ""));
  settings.Dominio = rt::Trim(ini.ReadString(kSection, "DOMINIO", kDefaultDomain));
  // The default given to ReadString covers a missing key; this line covers a key that is present
  // but blank.
  if (settings.Dominio.empty()) settings.Dominio = kDefaultDomain;
  return settings;
}

TDtmGnMailCliente::TMailBox TDtmGnMailCliente::LeerBuzonUsuario(const std::string& user) {
  // The data set is shared by the calls of this module, so it is closed before its statement
  // changes and again after the row is read.
  qry_temporal_.Close();
  qry_temporal_.SetCommandText(kMailBoxQuery);
  qry_temporal_.Params().Clear();
  qry_temporal_.Params().CreateParam(data::TFieldType::String, "P_COD_USUA").Value = user;
  qry_temporal_.Open();
  TMailBox box;
  // Without a row the box stays empty, and BuzonDelRemitente turns that into an error.
  if (!qry_temporal_.IsEmpty()) {
    box.Nombre = rt::Trim(qry_temporal_.FieldByName("NOM_USUA").AsString());
    box.Direccion = rt::Trim(qry_temporal_.FieldByName("USU_MBOX").AsString());
    box.Clave.Assign(rt::Trim(qry_temporal_.FieldByName("PAS_MBOX").AsString()));
  }
  qry_temporal_.Close();
  return box;
}

TDtmGnMailCliente::TMailBox TDtmGnMailCliente::BuzonDelRemitente(const std::string& user,
                                                                 const TMailSettings& settings) {
  const std::string signedIn = rt::Trim(suite::gStCodiUsua);
  // Mail goes out only from the mailbox of the session's own user. Letter case is ignored here as
  // in the query, and with nobody signed in every user is refused.
  if (signedIn.empty() || !rt::SameText(rt::Trim(user), signedIn))
    throw rt::Exception("El Usuario " + user + " no es el usuario de la sesión.");
  TMailBox box = LeerBuzonUsuario(user);
  // The exchange mode does not sign in, so there a mailbox without a password is enough.
  if (box.Direccion.empty() || (box.Clave.Empty() && !settings.UseExchange))
    throw rt::Exception("El Usuario " + user + " no tiene asignados los datos de Mail Box.");
  // Only the exception matters here: the stored address goes into the envelope and the From
  // header, so it must pass the same check as the recipients.
  CheckedAddress(box.Direccion, box.Direccion);
  return box;
}

void TDtmGnMailCliente::EnvCorreo(data::IAppServer* pRemoteServer, const std::string& pStUsuario,
                                  const std::string& pStAsunto, const std::string& pStMensaje,
                                  const std::string& pStAdjunto, const std::string& pStDestino,
                                  int /*pSmCodEmpr*/, const std::string& pStTerMail,
                                  const std::string& pStBcc) {
  qry_temporal_.Close();
  qry_temporal_.SetRemoteServer(pRemoteServer);
  qry_temporal_.SetProviderName("DtsPTemporal");

  TMailSettings settings;
  TMailBox sender;
  TExchange exchange;
  // Only setup lies inside the try, so these failures get the connection prefix, while a bad
  // address or an unreadable file further down keeps its own message.
  try {
    settings = LeerConfiguracion();
    if (settings.Servidor.empty()) throw rt::Exception(kNoServer);
    sender = BuzonDelRemitente(pStUsuario, settings);
    exchange.Curl.reset(NewSession());
    // The mailbox signs in over TLS only: implicit TLS, or STARTTLS, which
    // the exchange then requires and fails without. Without sign-in the
    // settings say whether to use STARTTLS.
    const bool implicitTls = settings.UseSsl && !settings.UseTls;
    const bool signsIn = !settings.UseExchange;
    // With both flags on, STARTTLS wins; with USEASSL alone the session uses smtps. With neither,
    // a session that signs in still requires STARTTLS, and one that does not runs in plain text.
    Configure(exchange, settings.Servidor, settings.Port, implicitTls,
              !implicitTls && (settings.UseTls || signsIn), settings.TiempoEspera,
              settings.Certificados);
    if (signsIn) SetLogin(exchange, sender.Direccion, sender.Clave);
  } catch (const rt::Exception& failure) {
    throw ConnectionFailure(failure.Message());
  }

  TMessage message{.From = {sender.Nombre, sender.Direccion},
                   .To = ParseAddressList(pStDestino),
                   .Cc = ParseAddressList(rt::Trim(pStTerMail)),
                   .Subject = pStAsunto,
                   .Body = pStMensaje,
                   .Domain = settings.Dominio};
  const std::vector<TAddress> bcc = ParseAddressList(pStBcc);
  std::vector<std::string> recipients;
  // The envelope joins the three lists, since the server delivers by it and not by the headers.
  // std::cref lets the loop go over them without copying.
  for (const auto& list : {std::cref(message.To), std::cref(message.Cc), std::cref(bcc)})
    for (const TAddress& address : list.get()) recipients.push_back(address.Address);
  // One address in whichever list is enough, so a message with hidden copies alone may be sent.
  if (recipients.empty()) throw rt::Exception(kNoRecipient);
  std::unique_ptr<TAttachment> attachment;
  if (!pStAdjunto.empty()) attachment = std::make_unique<TAttachment>(MakeAttachment(pStAdjunto));
  // The text has to stay alive and unchanged until curl_easy_perform returns, because the upload
  // reads from it piece by piece.
  const std::string text = BuildMessage(message, attachment.get());
  SetEnvelope(exchange, sender.Direccion, recipients, text);

  const CURLcode code = curl_easy_perform(exchange.Curl.get());
  if (code == CURLE_OK) return;
  // The session's own message is preferred, as it has more detail; the general text for the code
  // stands in when the buffer was left empty.
  const std::string reason = exchange.Error[0] != '\0' ? exchange.Error : curl_easy_strerror(code);
  // Connected becomes true only after sign-in, so a refused login is reported as a connection
  // failure, while a recipient the server rejects is reported with the bare reason.
  if (!exchange.Connected) throw ConnectionFailure(reason);
  throw rt::Exception(reason);
}

}  // namespace module
