<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>ExportFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>to jest folder, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>to jest potok nazwany (FIFO), a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>to jest urządzenie, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>to jest gniazdo, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>to nie jest zwykły plik</translation>
    </message>
    <message>
        <source>it is a symbolic link that another user placed in a shared folder, and such links are not followed</source>
        <translatorcomment>Uncertain: &quot;podąża&quot; for following a link; corrections welcome.</translatorcomment>
        <translation>to jest dowiązanie symboliczne umieszczone we wspólnym folderze przez innego użytkownika, a za takimi dowiązaniami program nie podąża</translation>
    </message>
    <message>
        <source>it is a file that another user placed in a shared folder, and such files are not replaced</source>
        <translation>to jest plik umieszczony we wspólnym folderze przez innego użytkownika, a takich plików program nie zastępuje</translation>
    </message>
    <message>
        <source>it is the system&apos;s link to what a process has open, not a file</source>
        <translation>to jest systemowe dowiązanie do czegoś, co otworzył jakiś proces, a nie plik</translation>
    </message>
    <message>
        <source>it became a symbolic link while saving</source>
        <translation>podczas zapisywania stał się dowiązaniem symbolicznym</translation>
    </message>
    <message>
        <source>it is a setting of the system, not a regular file</source>
        <translation>to jest ustawienie systemu, a nie zwykły plik</translation>
    </message>
    <message>
        <source>it was replaced by another file while saving</source>
        <translation>podczas zapisywania został zastąpiony innym plikiem</translation>
    </message>
    <message>
        <source>another file took its place while saving</source>
        <translation>podczas zapisywania jego miejsce zajął inny plik</translation>
    </message>
    <message>
        <source>The recipients could not be saved to &quot;%1&quot;: %2</source>
        <translation>Nie udało się zapisać odbiorców do „%1”: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 recipients were saved</source>
        <extracomment>%1 is the number of recipients, in digits grouped as the language groups them (%L1); it may pass 2,147,483,647, and the plural form follows it all the same.</extracomment>
        <translatorcomment>Counts the recipients&apos; addresses (&quot;adres&quot;, inanimate), whose forms read well with 2-4 and 22-24 alike, where &quot;odbiorca&quot; would need &quot;dwóch odbiorców&quot;. Uncertain; corrections welcome.</translatorcomment>
        <translation>
            <numerusform>Zapisano %L1 adres</numerusform>
            <numerusform>Zapisano %L1 adresy</numerusform>
            <numerusform>Zapisano %L1 adresów</numerusform>
        </translation>
    </message>
    <message>
        <source>its file system cannot add a file without the risk of replacing one of the same name that appeared meanwhile</source>
        <translation>jego system plików nie potrafi dodać pliku bez ryzyka zastąpienia pliku o tej samej nazwie, który w międzyczasie się pojawił</translation>
    </message>
</context>
<context>
    <name>ExportKind</name>
    <message>
        <source>Who read </source>
        <translation>Kto przeczytał</translation>
    </message>
    <message>
        <source>Who clicked</source>
        <translation>Kto kliknął</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Username:</source>
        <translation>Nazwa użytkownika:</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nazwa użytkownika</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Hasło:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Hasło</translation>
    </message>
    <message>
        <source>Save username and password for next time</source>
        <extracomment>Must fit 215 pixels in 8 point Arial (the check box is 232 pixels wide with its tick box).</extracomment>
        <translatorcomment>Shortened to fit the check box: &quot;Remember the name and password&quot;.</translatorcomment>
        <translation>Zapamiętaj nazwę i hasło</translation>
    </message>
    <message>
        <source>Login</source>
        <extracomment>The sign-in button; must fit 73 pixels in 8 point Arial beside its picture.</extracomment>
        <translation>Zaloguj</translation>
    </message>
    <message>
        <source>Select a mailing:</source>
        <translatorcomment>Uncertain: &quot;wysyłka&quot; for a mailing (an e-mail campaign); &quot;mailing&quot; is common too.</translatorcomment>
        <translation>Wybierz wysyłkę:</translation>
    </message>
    <message>
        <source>Select a mailing</source>
        <translatorcomment>Uncertain: &quot;wysyłka&quot; for a mailing (an e-mail campaign); &quot;mailing&quot; is common too.</translatorcomment>
        <translation>Wybierz wysyłkę</translation>
    </message>
    <message>
        <source>Download</source>
        <extracomment>Downloads the recipients and saves them; must fit 73 pixels in 8 point Arial.</extracomment>
        <translation>Pobierz</translation>
    </message>
</context>
<context>
    <name>PictureButton</name>
    <message>
        <source>Not available</source>
        <translatorcomment>Describes a button (&quot;przycisk&quot;, masculine).</translatorcomment>
        <translation>Niedostępny</translation>
    </message>
</context>
<context>
    <name>RequestProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Oczekiwanie na usługę</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <extracomment>%1 and %2 are sizes such as &quot;1.2 MB&quot;, %3 the whole percent received.</extracomment>
        <translation>Odbieranie %1 z %2 (%3%)</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Odbieranie %1</translation>
    </message>
    <message>
        <source> — Esc cancels</source>
        <extracomment>Follows each of the texts above, after a space and a dash.</extracomment>
        <translation> — Esc anuluje</translation>
    </message>
    <message>
        <source>Request progress</source>
        <translation>Postęp żądania</translation>
    </message>
</context>
<context>
    <name>Service</name>
    <message>
        <source>An error occurred while comunicating with Veltrano server.<byte value="xd"/>
Please check your Internet connection settings and make sure<byte value="xd"/>
you are connected to the Internet.<byte value="xd"/>
<byte value="xd"/>
If the problem persists, please try again later.</source>
        <translation>Wystąpił błąd podczas komunikacji z serwerem Veltrano.<byte value="xd"/>
Sprawdź ustawienia połączenia z Internetem i upewnij się,<byte value="xd"/>
że masz połączenie z Internetem.<byte value="xd"/>
<byte value="xd"/>
Jeśli problem się powtarza, spróbuj ponownie później.</translation>
    </message>
</context>
<context>
    <name>UserPrompts</name>
    <message>
        <source>Save recipients as text file</source>
        <translation>Zapisz odbiorców jako plik tekstowy</translation>
    </message>
    <message>
        <source>*.txt</source>
        <extracomment>The save dialog&apos;s filter; a translation may name the files before the pattern, as in &quot;Text files (*.txt)&quot;, but keeps the pattern.</extracomment>
        <translation>Pliki tekstowe (*.txt)</translation>
    </message>
</context>
</TS>
