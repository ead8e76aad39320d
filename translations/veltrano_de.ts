<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ExportFile</name>
    <message>
        <source>it is a folder, not a regular file</source>
        <translation>es ist ein Ordner, keine normale Datei</translation>
    </message>
    <message>
        <source>it is a named pipe (FIFO), not a regular file</source>
        <translation>es ist eine benannte Pipe (FIFO), keine normale Datei</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>es ist ein Gerät, keine normale Datei</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>es ist ein Socket, keine normale Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine normale Datei</translation>
    </message>
    <message>
        <source>it is a symbolic link that another user placed in a shared folder, and such links are not followed</source>
        <translation>es ist ein symbolischer Link, den ein anderer Benutzer in einen gemeinsamen Ordner gelegt hat, und solchen Links wird nicht gefolgt</translation>
    </message>
    <message>
        <source>it is a file that another user placed in a shared folder, and such files are not replaced</source>
        <translation>es ist eine Datei, die ein anderer Benutzer in einen gemeinsamen Ordner gelegt hat, und solche Dateien werden nicht ersetzt</translation>
    </message>
    <message>
        <source>it is the system&apos;s link to what a process has open, not a file</source>
        <translation>es ist der Verweis des Systems auf etwas, das ein Prozess geöffnet hat, keine Datei</translation>
    </message>
    <message>
        <source>it became a symbolic link while saving</source>
        <translation>es wurde während des Speicherns zu einem symbolischen Link</translation>
    </message>
    <message>
        <source>it is a setting of the system, not a regular file</source>
        <translation>es ist eine Einstellung des Systems, keine normale Datei</translation>
    </message>
    <message>
        <source>it was replaced by another file while saving</source>
        <translation>es wurde während des Speicherns durch eine andere Datei ersetzt</translation>
    </message>
    <message>
        <source>another file took its place while saving</source>
        <translation>eine andere Datei hat während des Speicherns seinen Platz eingenommen</translation>
    </message>
    <message>
        <source>The recipients could not be saved to &quot;%1&quot;: %2</source>
        <translation>Die Empfänger konnten nicht in „%1“ gespeichert werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>%1 recipients were saved</source>
        <extracomment>%1 is the number of recipients, in digits grouped as the language groups them (%L1); it may pass 2,147,483,647, and the plural form follows it all the same.</extracomment>
        <translation>
            <numerusform>%L1 Empfänger wurde gespeichert</numerusform>
            <numerusform>%L1 Empfänger wurden gespeichert</numerusform>
        </translation>
    </message>
    <message>
        <source>its file system cannot add a file without the risk of replacing one of the same name that appeared meanwhile</source>
        <translation>sein Dateisystem kann keine Datei anlegen, ohne eine inzwischen entstandene gleichnamige Datei womöglich zu ersetzen</translation>
    </message>
</context>
<context>
    <name>ExportKind</name>
    <message>
        <source>Who read </source>
        <translation>Wer gelesen hat</translation>
    </message>
    <message>
        <source>Who clicked</source>
        <translation>Wer geklickt hat</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Save username and password for next time</source>
        <extracomment>Must fit 215 pixels in 8 point Arial (the check box is 232 pixels wide with its tick box).</extracomment>
        <translatorcomment>Shortened to fit the check box: &quot;Remember user name and password&quot;.</translatorcomment>
        <translation>Benutzername und Passwort merken</translation>
    </message>
    <message>
        <source>Login</source>
        <extracomment>The sign-in button; must fit 73 pixels in 8 point Arial beside its picture.</extracomment>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Select a mailing:</source>
        <translatorcomment>&quot;Mailing&quot; is the usual German word for an e-mail campaign.</translatorcomment>
        <translation>Mailing auswählen:</translation>
    </message>
    <message>
        <source>Select a mailing</source>
        <translation>Mailing auswählen</translation>
    </message>
    <message>
        <source>Download</source>
        <extracomment>Downloads the recipients and saves them; must fit 73 pixels in 8 point Arial.</extracomment>
        <translation>Herunterladen</translation>
    </message>
</context>
<context>
    <name>PictureButton</name>
    <message>
        <source>Not available</source>
        <translation>Nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>RequestProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Warten auf den Dienst</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <extracomment>%1 and %2 are sizes such as &quot;1.2 MB&quot;, %3 the whole percent received.</extracomment>
        <translation>Empfange %1 von %2 (%3 %)</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Empfange %1</translation>
    </message>
    <message>
        <source> — Esc cancels</source>
        <extracomment>Follows each of the texts above, after a space and a dash.</extracomment>
        <translation> — Esc bricht ab</translation>
    </message>
    <message>
        <source>Request progress</source>
        <translation>Fortschritt der Anfrage</translation>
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
        <translation>Bei der Verbindung mit dem Veltrano-Server ist ein Fehler aufgetreten.<byte value="xd"/>
Bitte prüfen Sie Ihre Internetverbindung und stellen Sie sicher,<byte value="xd"/>
dass Sie mit dem Internet verbunden sind.<byte value="xd"/>
<byte value="xd"/>
Wenn das Problem weiterhin besteht, versuchen Sie es bitte später erneut.</translation>
    </message>
</context>
<context>
    <name>UserPrompts</name>
    <message>
        <source>Save recipients as text file</source>
        <translation>Empfänger als Textdatei speichern</translation>
    </message>
    <message>
        <source>*.txt</source>
        <extracomment>The save dialog&apos;s filter; a translation may name the files before the pattern, as in &quot;Text files (*.txt)&quot;, but keeps the pattern.</extracomment>
        <translation>Textdateien (*.txt)</translation>
    </message>
</context>
</TS>
