// The mail client sends through a real SMTP exchange with a peer on loopback:
// what the peer receives (envelope, headers, body, attachment), how it signs
// in, and the texts of the failures.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fixtures/ServerFixture.h"
#include "fixtures/SmtpPeer.h"
#include "module/DtmGnMailCliente.h"
#include "module/ModuleFolder.h"
#include "rt/SecretBox.h"
#include "rt/Text.h"
#include "suite/SharedValues.h"

namespace {

using fixtures::DecodeBase64;
using fixtures::SmtpMessage;
using fixtures::SmtpPeer;
using fixtures::SmtpPeerOptions;

// Failures before and during the sign-in start with this text and give the reason after the
// carriage return. A bad address, a missing attachment or a refused recipient comes without it.
const std::string kConnectError = "Error Conectando al SMTP :\r";
// One key does two jobs: it seals the password stored for Ana and is the key setting the mail
// client reads, so the two must agree for the password to open.
constexpr const char* kInstallationKey = "clave de la instalación de pruebas";

// One entity of a received message: its unfolded headers and its body.
struct MimeEntity {
  // Header names compare without regard to case, as in mail. If a header is repeated, the later
  // value replaces the earlier one.
  std::unordered_map<std::string, std::string, rt::CaseInsensitiveHash, rt::CaseInsensitiveEqual>
      Headers;
  std::string Body;

  // A missing header and an empty one both give "", so a comparison with "" accepts either.
  std::string Header(const std::string& name) const {
    const auto found = Headers.find(name);
    return found == Headers.end() ? std::string() : found->second;
  }
};

// Splits at the first empty line. Text without one is taken as headers only, with an empty body.
// It serves both for a whole message and for a single part of one.
MimeEntity ParseEntity(const std::string& text) {
  MimeEntity entity;
  const size_t end = text.find("\r\n\r\n");
  const std::string head = text.substr(0, end);
  entity.Body = end == std::string::npos ? std::string() : text.substr(end + 4);
  std::string last;
  for (const std::string& line : rt::Split(rt::ReplaceAll(head, "\r\n", "\n"), '\n')) {
    // A line that starts with a space or a tab continues the header before it. It is appended with
    // that blank, so "Subject: a" followed by " b" gives "a b".
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      entity.Headers[last] += line;
      continue;
    }
    const size_t colon = line.find(':');
    last = line.substr(0, colon);
    entity.Headers[last] = rt::Trim(line.substr(colon + 1));
  }
  return entity;
}

// The value of `parameter` in a header such as `type; boundary="x"`.
std::string Parameter(const std::string& header, const std::string& parameter) {
  // For `multipart/mixed; boundary="x"` the search lands on boundary=, the text after the equals
  // sign is cut at the next semicolon if there is one, and the quotes are taken off, leaving x.
  const size_t at = header.find(parameter + "=");
  if (at == std::string::npos) return {};
  std::string value = header.substr(at + parameter.size() + 1);
  value = value.substr(0, value.find(';'));
  if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// Walks the body from one delimiter line to the next, skips anything before the first, and hands
// each piece to ParseEntity. The delimiter followed by two more dashes closes the message and ends
// the walk.
std::vector<MimeEntity> Parts(const MimeEntity& message) {
  const std::string delimiter = "--" + Parameter(message.Header("Content-Type"), "boundary");
  std::vector<MimeEntity> parts;
  size_t at = message.Body.find(delimiter);
  while (at != std::string::npos) {
    const size_t start = at + delimiter.size();
    if (message.Body.compare(start, 2, "--") == 0) break;
    // The line break before a delimiter belongs to the delimiter, not to the part, so it is
    // searched for together with it. Otherwise each part's body would end with an extra line
    // break.
    const size_t next = message.Body.find("\r\n" + delimiter, start);
    // The 2 skips the line break after the delimiter. If no further delimiter follows, the length
    // becomes huge and substr stops at the end of the body.
    parts.push_back(ParseEntity(message.Body.substr(start + 2, next - start - 2)));
    // Moves past the line break so that `at` stands on the delimiter itself, as the loop expects.
    at = next == std::string::npos ? next : next + 2;
  }
  return parts;
}

// A header with its UTF-8 encoded words decoded.
std::string DecodedHeader(const std::string& header) {
  std::string out;
  size_t at = 0;
  while (at < header.size()) {
    // The marker is ten characters long, which is the 10 added below to reach the encoded text.
    const size_t word = header.find("=?UTF-8?B?", at);
    if (word == std::string::npos) {
      out += header.substr(at);
      break;
    }
    const std::string between = header.substr(at, word - at);
    // Blanks between two encoded words only separate them and are dropped, as the mail standard
    // requires. Any other text in between is kept with its spaces.
    if (!rt::Trim(between).empty()) out += between;
    // Base64 contains no question mark, so the first "?=" after the marker is the end of the word.
    const size_t close = header.find("?=", word + 10);
    out += DecodeBase64(header.substr(word + 10, close - word - 10));
    at = close + 2;
  }
  return out;
}

// The defaults form a complete mail from Ana to one recipient, so a test sets only the fields it
// is about.
struct Mail {
  std::string User = "ANA";
  std::string Subject = "Asunto";
  std::string Body = "Cuerpo";
  std::string Attachment;
  std::string To = "luis@empresa.test";
  std::string Cc;
  std::string Bcc;
};

// A test starts an SmtpPeer, writes a settings file with its port, sends through the mailer and
// then examines what the peer recorded. The peer has to exist first because its port goes into the
// settings. User, environment and folder are set up anew for each test, since the mailer takes
// them from process-wide places.
class MailClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time apart. The name of a
    // parameterised test contains a slash, so this can be two levels of folder, and
    // create_directories makes both.
    folder_ = std::filesystem::temp_directory_path() /
              ("mail_client_test_" + std::to_string(getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // Only the path is set here. The file does not exist until a test writes it, which the case
    // without a settings file relies on.
    setenv("ZN_MAIL_SETTINGS", (folder_ / "Textos.ini").c_str(), 1);
    setenv(rt::SecretBox::kKeySetting, kInstallationKey, 1);
    // The signed-in user is shared by the whole process, so the former value is kept for TearDown.
    saved_user_ = suite::gStCodiUsua;
    suite::gStCodiUsua = "ANA";
    server_ = fixtures::MemoryServer();
    // The blanks around name and mailbox are deliberate: the tests expect them trimmed in the
    // envelope and in the From header.
    fixtures::InsertRow(*server_, "GN_USUAR",
                        {{"COD_USUA", "ANA"},
                         {"NOM_USUA", " Ana Pérez "},
                         {"USU_MBOX", " ana@empresa.test "},
                         {"PAS_MBOX", rt::SecretBox(kInstallationKey).Seal("clave secreta")}});
    // Luis has a mailbox but no password, and Pedro below has no mailbox either; the failure cases
    // depend on both gaps.
    fixtures::InsertRow(
        *server_, "GN_USUAR",
        {{"COD_USUA", "LUIS"}, {"NOM_USUA", "Luis"}, {"USU_MBOX", "luis@empresa.test"}});
    fixtures::InsertRow(*server_, "GN_USUAR", {{"COD_USUA", "PEDRO"}, {"NOM_USUA", "Pedro"}});
  }

  // Puts back the process-wide values, so a later test cannot pick up this user, this key or the
  // path of a folder that is about to be removed.
  void TearDown() override {
    suite::gStCodiUsua = saved_user_;
    unsetenv("ZN_MAIL_SETTINGS");
    unsetenv(rt::SecretBox::kKeySetting);
    std::filesystem::remove_all(folder_);
  }

  // The settings file with the server on loopback at `port`, then `extra`.
  void WriteSettings(int port, const std::string& extra = "") {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // the mailer reads it. `extra` continues the [CORREO] section, and each line in it needs its
    // own line end.
    std::ofstream(folder_ / "Textos.ini")
        << "[CORREO]\nSERVIDOR=127.0.0.1\nPORT=" << port << "\nDOMINIO=empresa.test\n"
        << extra;
  }

  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::filesystem::path path = folder_ / name;
    // Binary mode keeps line breaks and other bytes as given, so an attachment can be compared
    // byte for byte with what arrives.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  void Send(const Mail& mail) {
    mailer_.EnvCorreo(server_.get(), mail.User, mail.Subject, mail.Body, mail.Attachment, mail.To,
                      1, mail.Cc, mail.Bcc);
  }

  // The message of the exception the sending raises; "" when it succeeds.
  std::string FailureOf(const Mail& mail) {
    // Only rt::Exception becomes a text. An exception of another kind passes through and fails the
    // test.
    try {
      Send(mail);
    } catch (const rt::Exception& e) {
      return e.Message();
    }
    return {};
  }

  // When nothing arrived the check fails and an empty message is returned, so the caller's
  // comparisons fail too instead of reading from an empty vector.
  SmtpMessage OnlyMessage(const SmtpPeer& peer) {
    const std::vector<SmtpMessage> messages = peer.Messages();
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? SmtpMessage{} : messages.front();
  }

  std::filesystem::path folder_;
  std::string saved_user_;
  std::unique_ptr<appserver::SqliteAppServer> server_;
  module::TDtmGnMailCliente mailer_;
};

TEST_F(MailClientTest, PlainMessageCarriesEnvelopeHeadersAndBody) {
  SmtpPeer peer;
  // With USEAEXCHANGE=S the mail goes out without signing in, so a peer that offers neither TLS
  // nor authentication is enough for tests about content.
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  Mail mail;
  // Lower case on purpose: the session user is "ANA", and the two must be taken as the same user.
  mail.User = "ana";
  mail.Subject = "Notificación de contrato";
  mail.Body = "Buenos días.\nEl contrato 3 venció.";
  // The semicolon separates the two recipients, while the comma inside the quotes is part of a
  // name. Splitting at each comma would break the second address.
  mail.To = "Luis <luis@empresa.test>; \"Díaz, Marta\" <marta@empresa.test>";
  mail.Cc = " jefe@empresa.test, rrhh@empresa.test ";
  mail.Bcc = "auditor@empresa.test";
  Send(mail);

  const SmtpMessage received = OnlyMessage(peer);
  EXPECT_EQ(received.MailFrom, "ana@empresa.test");
  // The envelope carries the bare addresses in the order To, Cc, Bcc, without names or surrounding
  // blanks.
  EXPECT_EQ(received.Recipients, (std::vector<std::string>{
                                     "luis@empresa.test", "marta@empresa.test", "jefe@empresa.test",
                                     "rrhh@empresa.test", "auditor@empresa.test"}));
  const MimeEntity message = ParseEntity(received.Data);
  EXPECT_EQ(DecodedHeader(message.Header("From")), "Ana Pérez <ana@empresa.test>");
  // The plain name travels in quotes. The accented one travels as an encoded word, so its comma
  // needs no quotes and it decodes without them.
  EXPECT_EQ(DecodedHeader(message.Header("To")),
            "\"Luis\" <luis@empresa.test>, Díaz, Marta <marta@empresa.test>");
  EXPECT_EQ(message.Header("Cc"), "jefe@empresa.test, rrhh@empresa.test");
  // The hidden recipient is in the envelope above but must not be named in the headers, where the
  // others would read it.
  EXPECT_EQ(message.Header("Bcc"), "");
  EXPECT_EQ(DecodedHeader(message.Header("Subject")), "Notificación de contrato");
  EXPECT_EQ(message.Header("Content-Type"), "text/plain; charset=UTF-8");
  // The bare line feed of the body arrives as CR LF, the line end that mail uses.
  EXPECT_EQ(DecodeBase64(message.Body), "Buenos días.\r\nEl contrato 3 venció.");
  EXPECT_NE(message.Header("Date"), "");
}

TEST_F(MailClientTest, HeaderTextCannotAddHeadersOrRecipients) {
  SmtpPeer peer;
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  Mail mail;
  // The subject contains a line break followed by what looks like a header. Written out raw, it
  // would become a Bcc line of its own.
  mail.Subject = "Aviso\r\nBcc: intruso@fuera.test";
  Send(mail);

  const SmtpMessage received = OnlyMessage(peer);
  EXPECT_EQ(received.Recipients, std::vector<std::string>{"luis@empresa.test"});
  const MimeEntity message = ParseEntity(received.Data);
  EXPECT_EQ(message.Header("Bcc"), "");
  // The subject comes back with its line break intact: it is encoded inside the header, not cut or
  // cleaned.
  EXPECT_EQ(DecodedHeader(message.Header("Subject")), mail.Subject);
}

// `name` becomes the last part of the test's name, so it may hold only letters, digits and
// underscores.
struct AttachmentCase {
  const char* name;
  std::string fileName;
  std::string content;
  std::string partType;
  std::string messageType;
};

class MailAttachmentTest : public MailClientTest,
                           public testing::WithParamInterface<AttachmentCase> {};

TEST_P(MailAttachmentTest, AttachesTheFileAsABase64Part) {
  const AttachmentCase& c = GetParam();
  SmtpPeer peer;
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  Mail mail;
  mail.Body = "Adjunto el documento.";
  // The mailer gets a full path, but the headers checked below carry the bare file name.
  mail.Attachment = WriteFile(c.fileName, c.content);
  Send(mail);

  const MimeEntity message = ParseEntity(OnlyMessage(peer).Data);
  // The semicolon makes the whole type match and requires a parameter after it, such as the
  // boundary that Parts looks for.
  EXPECT_TRUE(message.Header("Content-Type").starts_with(c.messageType + ";"))
      << message.Header("Content-Type");
  const std::vector<MimeEntity> parts = Parts(message);
  // An ASSERT, because the lines below index both parts: the text first, then the file.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Header("Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(DecodeBase64(parts[0].Body), "Adjunto el documento.");
  const MimeEntity& file = parts[1];
  EXPECT_EQ(file.Header("Content-Type"), c.partType + "; name=\"" + c.fileName + "\"");
  EXPECT_EQ(file.Header("Content-Disposition"), "attachment; filename=\"" + c.fileName + "\"");
  EXPECT_EQ(file.Header("Content-Transfer-Encoding"), "base64");
  // The part of the Content-ID after the @ is DOMINIO from the settings file.
  EXPECT_EQ(file.Header("Content-ID"), "<" + c.fileName + "@empresa.test>");
  EXPECT_EQ(DecodeBase64(file.Body), c.content);
}

// The cases in capitals show that the type ignores the case of the extension while the file name
// keeps its own. The last case gives an explicit length because its content has a zero byte, at
// which a plain literal would end; an extension that is neither pdf nor html is sent as a general
// byte stream.
INSTANTIATE_TEST_SUITE_P(
    Extensions, MailAttachmentTest,
    testing::Values(
        AttachmentCase{"Pdf", "contrato.pdf", "%PDF-1.4\n\x01\x02\xff binario", "application/pdf",
                       "multipart/mixed"},
        AttachmentCase{"Html", "aviso.html", "<p>Hola</p>", "text/html", "multipart/mixed"},
        AttachmentCase{"PdfInCapitals", "CONTRATO.PDF", "%PDF-1.4", "application/pdf",
                       "multipart/mixed"},
        AttachmentCase{"HtmlInCapitals", "Aviso.HTML", "<p>Hola</p>", "text/html",
                       "multipart/mixed"},
        AttachmentCase{"OtherExtension", "datos.csv", std::string("a;b\r\n\0;1\r\n.\r\n", 12),
                       "application/octet-stream", "multipart/mixed"}),
    [](const testing::TestParamInfo<AttachmentCase>& test) { return test.param.name; });

// A peer that accepts Ana's mailbox with `password`, after STARTTLS with a
// certificate for 127.0.0.1 that the settings' CERTIFICADOS trust.
SmtpPeerOptions PeerWithAuth(std::vector<std::string> mechanisms, std::string password,
                             bool required) {
  SmtpPeerOptions options;
  options.OfferStartTls = true;
  options.TrustedCertificateFor = "127.0.0.1";
  options.AuthMechanisms = std::move(mechanisms);
  options.User = "ana@empresa.test";
  options.Password = std::move(password);
  options.RequireAuth = required;
  return options;
}

// An empty mechanismUsed means that the mail goes out without signing in. The test also derives
// from it whether the peer insists on authentication and whether TLS is expected.
struct AuthCase {
  const char* name;
  std::vector<std::string> mechanisms;
  std::string settings;
  std::string user;  // the mailbox of the sending user
  std::string mechanismUsed;
};

class MailAuthenticationTest : public MailClientTest,
                               public testing::WithParamInterface<AuthCase> {};

TEST_P(MailAuthenticationTest, SignsInWithTheMailbox) {
  const AuthCase& c = GetParam();
  SmtpPeer peer(PeerWithAuth(c.mechanisms, "clave secreta", !c.mechanismUsed.empty()));
  WriteSettings(peer.Port(), c.settings + "CERTIFICADOS=" + peer.CaFile() + "\n");
  // The session user and the sender are set together, because a mail sent from another user's
  // mailbox is refused before connecting.
  suite::gStCodiUsua = c.user;
  Mail mail;
  mail.User = c.user;
  Send(mail);

  const SmtpMessage received = OnlyMessage(peer);
  EXPECT_EQ(received.AuthMechanism, c.mechanismUsed);
  const std::vector<std::string> commands = peer.Commands();
  // The peer offers STARTTLS in each case, so whether it was used shows what the mail client
  // chose.
  const bool startedTls = std::find(commands.begin(), commands.end(), "STARTTLS") != commands.end();
  EXPECT_EQ(startedTls, !c.mechanismUsed.empty()) << "signing in goes over TLS, only then";
  if (!c.mechanismUsed.empty()) {
    EXPECT_EQ(received.AuthUser, "ana@empresa.test");
    EXPECT_EQ(received.AuthPassword, "clave secreta");
  }
}

// Plain and Login each offer a single mechanism, so the client has to manage with that one. The
// first Exchange case offers both and neither may be used. Luis has no stored password, and
// Exchange is what lets his mail go out.
INSTANTIATE_TEST_SUITE_P(
    Mechanisms, MailAuthenticationTest,
    testing::Values(
        AuthCase{"Plain", {"PLAIN"}, "", "ANA", "PLAIN"},
        AuthCase{"Login", {"LOGIN"}, "", "ANA", "LOGIN"},
        AuthCase{
            "ExchangeSendsWithoutSigningIn", {"PLAIN", "LOGIN"}, "USEAEXCHANGE=S\n", "ANA", ""},
        AuthCase{"ExchangeMailboxWithoutPassword", {}, "USEAEXCHANGE=S\n", "LUIS", ""}),
    [](const testing::TestParamInfo<AuthCase>& test) { return test.param.name; });

TEST_F(MailClientTest, RefusedSignInIsAConnectionFailureThatKeepsThePasswordOut) {
  // The peer expects a different password from the one sealed for Ana, so TLS succeeds and the
  // sign-in itself is what fails.
  SmtpPeer peer(PeerWithAuth({"PLAIN"}, "otra clave", true));
  WriteSettings(peer.Port(), "CERTIFICADOS=" + peer.CaFile() + "\n");
  const std::string failure = FailureOf(Mail{});

  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  // A reason must follow the prefix; its wording is left open, except that it may not contain the
  // password.
  EXPECT_GT(failure.size(), kConnectError.size());
  EXPECT_EQ(failure.find("clave secreta"), std::string::npos);
  EXPECT_TRUE(peer.Messages().empty());
}

// The failure is compared as a whole, so a case also pins whether the connection prefix is part of
// it.
struct FailureCase {
  const char* name;
  std::string settings;  // the settings file after [CORREO]; "-" for no file
  std::string signedIn;  // gStCodiUsua
  Mail mail;
  std::string failure;  // the whole message
};

class MailFailureTest : public MailClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(MailFailureTest, NothingIsSent) {
  const FailureCase& c = GetParam();
  SmtpPeer peer;
  // The settings are written here rather than with WriteSettings because the server line belongs
  // to the case: it can be blank or absent. The port is still the peer's, so a mail sent by
  // mistake would be noticed.
  if (c.settings != "-")
    std::ofstream(folder_ / "Textos.ini") << "[CORREO]\nPORT=" << peer.Port() << "\n" << c.settings;
  suite::gStCodiUsua = c.signedIn;

  EXPECT_EQ(FailureOf(c.mail), c.failure);
  EXPECT_TRUE(peer.Messages().empty());
  // No command at all: each of these mails is turned down before the conversation with the server
  // begins.
  EXPECT_TRUE(peer.Commands().empty());
}

Mail From(const std::string& user) {
  Mail mail;
  mail.User = user;
  return mail;
}

Mail To(const std::string& recipients) {
  Mail mail;
  mail.To = recipients;
  return mail;
}

// Strings at this level are initialised in the order they are written, so this one has to stay
// below kConnectError.
const std::string kNoServer =
    kConnectError + "No se encontró el Servidor de Correos, Verificar Textos.ini";

// The user is named in the message as the caller wrote it: "nadie" stays in lower case although
// the session user is "NADIE". Luis fails here for want of a password, since his settings lack
// USEAEXCHANGE=S, whereas Pedro fails even with it because he has no mailbox. The last two cases
// have valid users and fail on the mail itself, so their texts lack the connection prefix.
INSTANTIATE_TEST_SUITE_P(
    Texts, MailFailureTest,
    testing::Values(
        FailureCase{"NoSettingsFile", "-", "ANA", Mail{}, kNoServer},
        FailureCase{"BlankServer", "SERVIDOR=   \n", "ANA", Mail{}, kNoServer},
        FailureCase{"UserWithoutRow", "SERVIDOR=127.0.0.1\n", "NADIE", From("nadie"),
                    kConnectError + "El Usuario nadie no tiene asignados los datos de Mail Box."},
        FailureCase{"UserWithoutMailbox", "SERVIDOR=127.0.0.1\nUSEAEXCHANGE=S\n", "PEDRO",
                    From("PEDRO"),
                    kConnectError + "El Usuario PEDRO no tiene asignados los datos de Mail Box."},
        FailureCase{"MailboxWithoutPasswordNeedsExchange", "SERVIDOR=127.0.0.1\n", "LUIS",
                    From("LUIS"),
                    kConnectError + "El Usuario LUIS no tiene asignados los datos de Mail Box."},
        FailureCase{"AnotherUsersMailbox", "SERVIDOR=127.0.0.1\n", "LUIS", From("ANA"),
                    kConnectError + "El Usuario ANA no es el usuario de la sesión."},
        FailureCase{"NobodySignedIn", "SERVIDOR=127.0.0.1\n", "", From("ANA"),
                    kConnectError + "El Usuario ANA no es el usuario de la sesión."},
        FailureCase{"RecipientThatIsNoAddress", "SERVIDOR=127.0.0.1\n", "ANA",
                    To("luis@empresa.test\r\nRCPT TO:x@fuera.test"),
                    "Dirección de correo no válida: luis@empresa.test\r\nRCPT TO:x@fuera.test"},
        FailureCase{"AttachmentThatIsNoFile", "SERVIDOR=127.0.0.1\n", "ANA",
                    [] {
                      Mail mail;
                      mail.Attachment = "/no/existe/contrato.pdf";
                      return mail;
                    }(),
                    "No se puede abrir el archivo /no/existe/contrato.pdf"}),
    [](const testing::TestParamInfo<FailureCase>& test) { return test.param.name; });

TEST_F(MailClientTest, UnreachableServerIsAConnectionFailure) {
  // Nothing listens on this port, so connecting fails. Only the prefix and the presence of a
  // reason are checked, not its wording.
  WriteSettings(fixtures::UnusedLoopbackPort());
  const std::string failure = FailureOf(Mail{});
  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  EXPECT_GT(failure.size(), kConnectError.size());
}

class MailTlsTest : public MailClientTest, public testing::WithParamInterface<const char*> {};

// The peer speaks plain SMTP only: implicit TLS fails its handshake, and
// required STARTTLS is not offered; either way the mail is not sent in clear.
TEST_P(MailTlsTest, PlainPeerIsAConnectionFailure) {
  SmtpPeer peer;
  // Each parameter ends its own lines, so it can be joined directly to the next setting.
  WriteSettings(peer.Port(), std::string(GetParam()) + "USEAEXCHANGE=S\n");
  const std::string failure = FailureOf(Mail{});
  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  EXPECT_TRUE(peer.Messages().empty());
  // The peer may have received a greeting before the client gave up, so the command list need not
  // be empty; it must just not contain MAIL.
  for (const std::string& command : peer.Commands()) EXPECT_NE(command, "MAIL");
}

INSTANTIATE_TEST_SUITE_P(Settings, MailTlsTest,
                         testing::Values("USEASSL=S\n", "USETLS=S\n", "USEASSL=S\nUSETLS=S\n"));

TEST_F(MailClientTest, UntrustedCertificateIsRefused) {
  // No trusted certificate is requested and the settings name no CERTIFICADOS, so the client has
  // no ground to accept the one it is shown.
  SmtpPeerOptions options;
  options.OfferStartTls = true;
  SmtpPeer peer(options);
  WriteSettings(peer.Port(), "USEASSL=S\nUSETLS=S\n");
  const std::string failure = FailureOf(Mail{});
  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  EXPECT_NE(failure.find("certificate"), std::string::npos) << failure;
  const std::vector<std::string> commands = peer.Commands();
  // With both settings on, the exchange goes through STARTTLS. Seeing that command proves that the
  // client got as far as the certificate, and the next two checks prove that it stopped there.
  EXPECT_NE(std::find(commands.begin(), commands.end(), "STARTTLS"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "AUTH"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "MAIL"), commands.end());
}

TEST_F(MailClientTest, RefusedRecipientRaisesTheServersAnswerAndSendsNothing) {
  SmtpPeerOptions options;
  // Only the second recipient is refused. The first one is accepted by the peer and must get no
  // mail either: the sending is all or nothing.
  options.RefusedRecipients = {"marta@empresa.test"};
  SmtpPeer peer(options);
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  const std::string failure = FailureOf(To("luis@empresa.test, marta@empresa.test"));
  EXPECT_FALSE(failure.empty());
  // The connection had succeeded by then, so the text lacks the connection prefix and carries the
  // server's own 550 reply.
  EXPECT_FALSE(failure.starts_with(kConnectError)) << failure;
  EXPECT_NE(failure.find("550"), std::string::npos) << failure;
  EXPECT_TRUE(peer.Messages().empty());
}

// A mailbox never signs in over plain TCP: a server that offers no STARTTLS
// is left before AUTH.
TEST_F(MailClientTest, SigningInWithoutTlsIsAConnectionFailure) {
  // The mailbox and both mechanisms are in order; what is lacking is the offer of STARTTLS, so
  // nothing else can explain the failure.
  SmtpPeerOptions options;
  options.AuthMechanisms = {"PLAIN", "LOGIN"};
  options.User = "ana@empresa.test";
  options.Password = "clave secreta";
  SmtpPeer peer(options);
  WriteSettings(peer.Port());
  const std::string failure = FailureOf(Mail{});

  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  EXPECT_NE(failure.find("STARTTLS"), std::string::npos) << "the reason follows: " << failure;
  const std::vector<std::string> commands = peer.Commands();
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "AUTH"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "MAIL"), commands.end());
}

// A certificate issued by a trusted authority but for another host is no
// certificate of this server.
TEST_F(MailClientTest, ACertificateForAnotherHostIsRefused) {
  // Starts from options that allow a normal sign-in and changes only the host in the certificate.
  // Its authority is still trusted through CERTIFICADOS, so the name is the one thing that can be
  // refused.
  SmtpPeerOptions options = PeerWithAuth({"PLAIN"}, "clave secreta", true);
  options.TrustedCertificateFor = "correo.otra-empresa.test";
  SmtpPeer peer(options);
  WriteSettings(peer.Port(), "CERTIFICADOS=" + peer.CaFile() + "\n");
  const std::string failure = FailureOf(Mail{});

  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  // The reason has to speak of the host name; a failure over an unknown authority would not meet
  // this check.
  EXPECT_NE(failure.find("host name"), std::string::npos) << failure;
  const std::vector<std::string> commands = peer.Commands();
  EXPECT_EQ(std::find(commands.begin(), commands.end(), "AUTH"), commands.end());
  EXPECT_TRUE(peer.Messages().empty());
}

// The stored password opens only under the installation's key; otherwise
// nothing is sent and the server is not even reached.
TEST_F(MailClientTest, AStoredPasswordThatDoesNotOpenStopsTheSending) {
  // The first case stores the password as plain text, the second seals it under another key, and
  // the third seals it properly but takes the key setting away. The first two give the same text,
  // and the third has its own.
  const struct {
    const char* name;
    std::string stored;
    const char* key;  // the installation's key setting; null: none
    std::string failure;
  } cases[] = {
      {"in clear", "clave secreta", kInstallationKey,
       "La contraseña guardada no está cifrada con la clave de esta instalación"},
      {"under another key", rt::SecretBox("otra clave").Seal("clave secreta"), kInstallationKey,
       "La contraseña guardada no está cifrada con la clave de esta instalación"},
      {"no key set", rt::SecretBox(kInstallationKey).Seal("clave secreta"), nullptr,
       "No está configurada la clave de cifrado de las contraseñas (ZN_SECRET_KEY)"},
  };
  // This peer would accept the right password, so the refusals come from the stored value or the
  // key and not from the server.
  SmtpPeer peer(PeerWithAuth({"PLAIN"}, "clave secreta", true));
  WriteSettings(peer.Port(), "CERTIFICADOS=" + peer.CaFile() + "\n");
  for (const auto& c : cases) {
    // The value is placed between quotes in the statement, so a stored text added to the cases
    // must not contain a single quote.
    server_->Execute("UPDATE GN_USUAR SET PAS_MBOX = '" + c.stored + "' WHERE COD_USUA = 'ANA'");
    // The key is set or removed in each round, so a case does not depend on the one before it.
    // TearDown removes it at the end.
    if (c.key)
      setenv(rt::SecretBox::kKeySetting, c.key, 1);
    else
      unsetenv(rt::SecretBox::kKeySetting);
    EXPECT_EQ(FailureOf(Mail{}), kConnectError + c.failure) << c.name;
  }
  // One peer serves all the cases, so this single check covers each of them.
  EXPECT_TRUE(peer.Commands().empty());
}

TEST_F(MailClientTest, ASilentServerIsAConnectionFailureOnceTheWaitIsOver) {
  SmtpPeerOptions options;
  options.Silent = true;
  SmtpPeer peer(options);
  // The peer accepts no conversation, so only the waiting limit TIEMPOESPERA can end the attempt.
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\nTIEMPOESPERA=1\n");
  // A steady clock is used because a change of the system time would distort the measurement.
  const auto start = std::chrono::steady_clock::now();
  const std::string failure = FailureOf(Mail{});
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_TRUE(failure.starts_with(kConnectError)) << failure;
  // The bound is generous so that a slow machine passes, yet it still fails a client that ignores
  // the setting and waits much longer.
  EXPECT_LT(waited, std::chrono::seconds(10));
}

// Without an address in any list the mail is refused before the server is
// reached, and nothing of an exchange reaches standard output.
TEST_F(MailClientTest, AMailWithoutRecipientsIsRefusedBeforeConnecting) {
  SmtpPeer peer;
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  // The list is not empty text: it holds blanks and a separator, which must come out as no address
  // at all.
  Mail mail = To(" ; ");
  testing::internal::CaptureStdout();
  const std::string failure = FailureOf(mail);
  // The capture ends before the other checks run, because googletest prints its own failures to
  // standard output and they would be caught in it.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  EXPECT_EQ(failure, "El correo no tiene destinatarios.");
  EXPECT_TRUE(peer.Commands().empty());
}

// Without the environment setting the settings file is the installation's,
// wherever the program runs: a Textos.ini planted in the working folder
// does not redirect the mail.
TEST_F(MailClientTest, TheDefaultSettingsFileIsTheInstallationsNotTheWorkingFolders) {
  // Undoes what SetUp did, so that the default path is the one in use.
  unsetenv("ZN_MAIL_SETTINGS");
  const std::filesystem::path expected =
      std::filesystem::path(module::ModuleFolder()).parent_path() / "Version" / "Textos.ini";
  EXPECT_EQ(module::TDtmGnMailCliente::MailSettingsFile(), expected.string());
  // An ASSERT, because with a real file at that path the sending below could follow its settings
  // and the expected failure would mean nothing.
  ASSERT_FALSE(std::filesystem::exists(expected)) << "the build has no installation settings";

  SmtpPeer peer;
  // This writes a complete, working Textos.ini into the test folder. If the client looked in the
  // working folder, the mail would reach the peer.
  WriteSettings(peer.Port(), "USEAEXCHANGE=S\n");
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is changed just for the sending and put
  // back before the checks.
  std::filesystem::current_path(folder_);
  const std::string failure = FailureOf(Mail{});
  std::filesystem::current_path(before);

  // The failure is the one for a missing server setting, which shows that the file in the working
  // folder was not read.
  EXPECT_EQ(failure, kNoServer);
  EXPECT_TRUE(peer.Commands().empty());
}

}  // namespace
