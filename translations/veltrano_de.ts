<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Saves who read or clicked your Veltrano mailings to a text file.
Without a command it opens the window; the commands need no window and no display:

  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]
          Prints your mailings, one a line: the code, a tab and the name.
  export  --mailing CODE (--who-read | --who-clicked) --output FILE
          [--user NAME] [--password-stdin | --password-file FILE] [--force]
          Saves who read or who clicked the mailing to FILE, as the window&apos;s Download;
          --output - writes it to the standard output.

Both commands also take --max-time SECONDS, -q (--quiet) and -v (--verbose).
The user name and password are the remembered ones unless --user and --password-stdin
(one line of the standard input) or --password-file give them; at a terminal, what is
neither given nor remembered is asked for. Exit status: 0 done, 1 the service or the file
failed or --max-time passed (the reason is on the standard error), 2 a wrong command line.</source>
        <translation>Speichert in einer Textdatei, wer Ihre Veltrano-Mailings gelesen oder darin geklickt hat.
Ohne Befehl öffnet es das Fenster; die Befehle brauchen weder Fenster noch Anzeige:

  list    [--json] [--user NAME] [--password-stdin | --password-file FILE]
          Gibt Ihre Mailings aus, eines je Zeile: den Code, einen Tabulator und den Namen.
  export  --mailing CODE (--who-read | --who-clicked) --output FILE
          [--user NAME] [--password-stdin | --password-file FILE] [--force]
          Speichert in FILE, wer das Mailing gelesen oder darin geklickt hat, wie
          „Herunterladen“ im Fenster; --output - schreibt es auf die Standardausgabe.

Beide Befehle nehmen auch --max-time SECONDS, -q (--quiet) und -v (--verbose).
Benutzername und Passwort sind die gemerkten, außer --user und --password-stdin (eine
Zeile der Standardeingabe) oder --password-file geben sie an; an einem Terminal wird
erfragt, was weder angegeben noch gemerkt ist. Exit-Status: 0 erledigt, 1 der Dienst oder
die Datei ist gescheitert oder --max-time ist abgelaufen (der Grund steht auf der
Standardfehlerausgabe), 2 eine falsche Befehlszeile.</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <extracomment>The last two of a list of options, as in &quot;--a, --b or --c&quot;.</extracomment>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>Shows this help and exits.</source>
        <translation>Zeigt diese Hilfe an und beendet sich.</translation>
    </message>
    <message>
        <source>Shows the version and exits.</source>
        <translation>Zeigt die Version an und beendet sich.</translation>
    </message>
    <message>
        <source>The Veltrano user name.</source>
        <translation>Der Veltrano-Benutzername.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of the standard input.</source>
        <translation>Liest das Passwort aus der ersten Zeile der Standardeingabe.</translation>
    </message>
    <message>
        <source>Reads the password from the first line of FILE, which only you may read or change.</source>
        <translation>Liest das Passwort aus der ersten Zeile von FILE, die nur Sie lesen oder ändern dürfen.</translation>
    </message>
    <message>
        <source>Shows each request (address, HTTP status, size and time) and the log&apos;s warnings on the standard error.</source>
        <translation>Zeigt jede Anfrage (Adresse, HTTP-Status, Größe und Dauer) und die Warnungen des Protokolls auf der Standardfehlerausgabe.</translation>
    </message>
    <message>
        <source>Prints no count of saved recipients and no progress.</source>
        <translation>Gibt weder die Zahl der gespeicherten Empfänger noch den Fortschritt aus.</translation>
    </message>
    <message>
        <source>Gives up when the service has not finished within SECONDS, counted from the first request to the saved file.</source>
        <translation>Gibt auf, wenn der Dienst nicht innerhalb von SECONDS Sekunden fertig ist, gezählt von der ersten Anfrage bis zur gespeicherten Datei.</translation>
    </message>
    <message>
        <source>list: prints the mailings as one JSON array of {&quot;code&quot;, &quot;name&quot;} objects, the texts exact.</source>
        <translation>list: gibt die Mailings als ein JSON-Array von {&quot;code&quot;, &quot;name&quot;}-Objekten aus, die Texte unverändert.</translation>
    </message>
    <message>
        <source>export: the mailing&apos;s code, as list prints it.</source>
        <translation>export: der Code des Mailings, wie list ihn ausgibt.</translation>
    </message>
    <message>
        <source>export: the file to save to; - for the standard output.</source>
        <translation>export: die Datei, in die gespeichert wird; - für die Standardausgabe.</translation>
    </message>
    <message>
        <source>export: replaces an existing FILE.</source>
        <translation>export: ersetzt eine vorhandene Datei FILE.</translation>
    </message>
    <message>
        <source>list or export; none opens the window.</source>
        <translation>list oder export; ohne Befehl öffnet sich das Fenster.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the window.</source>
        <translation>Die Option %1 gehört nicht zum Fenster.</translation>
    </message>
    <message>
        <source>Unknown command &apos;%1&apos;.</source>
        <translation>Unbekannter Befehl „%1“.</translation>
    </message>
    <message>
        <source>The user name is empty.</source>
        <translation>Der Benutzername ist leer.</translation>
    </message>
    <message>
        <source>The options --password-stdin and --password-file exclude each other.</source>
        <translation>Die Optionen --password-stdin und --password-file schließen einander aus.</translation>
    </message>
    <message>
        <source>The password file name is empty.</source>
        <translation>Der Name der Passwortdatei ist leer.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the list command.</source>
        <translation>Die Option %1 gehört nicht zum Befehl list.</translation>
    </message>
    <message>
        <source>The option %1 does not belong to the export command.</source>
        <translation>Die Option %1 gehört nicht zum Befehl export.</translation>
    </message>
    <message>
        <source>The export command needs either %1.</source>
        <translation>Der Befehl export braucht entweder %1.</translation>
    </message>
    <message>
        <source>The mailing code is empty.</source>
        <translation>Der Code des Mailings ist leer.</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>Der Name der Ausgabedatei ist leer.</translation>
    </message>
    <message>
        <source>The option --max-time needs a number of seconds above 0, such as 30 or 0.5.</source>
        <extracomment>0.5 as the option takes it, with a point in any language.</extracomment>
        <translation>Die Option --max-time braucht eine Zahl von Sekunden über 0, etwa 30 oder 0.5.</translation>
    </message>
    <message>
        <source>The export command needs %1 %2.</source>
        <translation>Der Befehl export braucht %1 %2.</translation>
    </message>
    <message>
        <source>The option %1 is given more than once.</source>
        <translation>Die Option %1 ist mehr als einmal angegeben.</translation>
    </message>
    <message>
        <source>the answer could not be written: %1</source>
        <translation>die Antwort konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>Weitere Informationen gibt „%1 --help“.</translation>
    </message>
    <message>
        <source>export: who read the mailing.</source>
        <translation>export: wer das Mailing gelesen hat.</translation>
    </message>
    <message>
        <source>export: who clicked in the mailing.</source>
        <translation>export: wer im Mailing geklickt hat.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>The service did not finish within %1 s.</source>
        <translation>Der Dienst ist nicht innerhalb von %1 s fertig geworden.</translation>
    </message>
    <message>
        <source>%1 already exists; --force replaces it.</source>
        <translation>Die Datei %1 existiert bereits; --force ersetzt sie.</translation>
    </message>
    <message>
        <source>The list could not be written: %1</source>
        <translation>Die Liste konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The recipients could not be written: %1</source>
        <translation>Die Empfänger konnten nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>CredentialModule</name>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>it or its folder may be changed by another user</source>
        <translation>die Datei oder ihr Ordner kann von einem anderen Benutzer geändert werden</translation>
    </message>
    <message>
        <source>damaged or cut short</source>
        <translation>beschädigt oder abgeschnitten</translation>
    </message>
    <message>
        <source>%1: unknown error</source>
        <translation>%1: unbekannter Fehler</translation>
    </message>
    <message>
        <source>the program&apos;s own folder is unknown</source>
        <translation>der Ordner des Programms ist unbekannt</translation>
    </message>
    <message>
        <source>%1 is of another version</source>
        <translation>%1 gehört zu einer anderen Version</translation>
    </message>
</context>
<context>
    <name>Credentials</name>
    <message>
        <source>Give the user name with --user and the password on the standard input with --password-stdin.</source>
        <translation>Geben Sie den Benutzernamen mit --user und das Passwort auf der Standardeingabe mit --password-stdin an.</translation>
    </message>
    <message>
        <source>Another program is holding the settings store, so what is remembered could not be read. </source>
        <translation>Ein anderes Programm hält den Einstellungsspeicher belegt, daher konnte das Gemerkte nicht gelesen werden. </translation>
    </message>
    <message>
        <source>No user name is remembered. </source>
        <translation>Es ist kein Benutzername gemerkt. </translation>
    </message>
    <message>
        <source>The keyring did not answer within %1 s. </source>
        <translation>Der Schlüsselbund hat nicht innerhalb von %L1 s geantwortet. </translation>
    </message>
    <message>
        <source>No password is remembered for this user name. </source>
        <translation>Für diesen Benutzernamen ist kein Passwort gemerkt. </translation>
    </message>
    <message>
        <source>the standard input</source>
        <extracomment>The two are put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translation>der Standardeingabe</translation>
    </message>
    <message>
        <source>on the standard input</source>
        <translation>auf der Standardeingabe</translation>
    </message>
    <message>
        <source>in %1</source>
        <extracomment>%1 is the password file&apos;s name in quotes; the whole goes into &quot;The password %1 is empty.&quot;</extracomment>
        <translation>in %1</translation>
    </message>
    <message>
        <source>No password could be read from %1.</source>
        <translation>Aus %1 konnte kein Passwort gelesen werden.</translation>
    </message>
    <message numerus="yes">
        <source>The password %1 is longer than %n bytes.</source>
        <translation>
            <numerusform>Das Passwort %1 ist länger als %Ln Byte.</numerusform>
            <numerusform>Das Passwort %1 ist länger als %Ln Bytes.</numerusform>
        </translation>
    </message>
    <message>
        <source>The password %1 is empty.</source>
        <translation>Das Passwort %1 ist leer.</translation>
    </message>
    <message>
        <source>Password for %1: </source>
        <translation>Passwort für %1: </translation>
    </message>
    <message>
        <source>the terminal</source>
        <extracomment>Put into &quot;No password could be read from %1.&quot; and &quot;The password %1 is empty.&quot;</extracomment>
        <translation>dem Terminal</translation>
    </message>
    <message>
        <source>typed</source>
        <translatorcomment>Unsicher: wird in „Das Passwort %1 ist leer.“ eingesetzt; Korrekturen willkommen.</translatorcomment>
        <translation>vom Terminal</translation>
    </message>
    <message>
        <source>User name: </source>
        <translation>Benutzername: </translation>
    </message>
    <message>
        <source>No user name was typed.</source>
        <translation>Es wurde kein Benutzername eingegeben.</translation>
    </message>
    <message>
        <source>What is remembered could not be read: %1. </source>
        <translation>Das Gemerkte konnte nicht gelesen werden: %1. </translation>
    </message>
</context>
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
    <name>Front</name>
    <message>
        <source>%1 could not be run: %2</source>
        <translation>%1 konnte nicht ausgeführt werden: %2</translation>
    </message>
</context>
<context>
    <name>NoDisplayWatch</name>
    <message>
        <source>The Qt platform &quot;%1&quot; could not be started</source>
        <translation>Die Qt-Plattform „%1“ konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>No display is set (DISPLAY is empty)</source>
        <translation>Es ist keine Anzeige gesetzt (DISPLAY ist leer)</translation>
    </message>
    <message>
        <source>The display &quot;%1&quot; cannot be reached</source>
        <translation>Die Anzeige „%1“ ist nicht erreichbar</translation>
    </message>
    <message>
        <source>%1, so the window cannot open; the list and export commands need none.</source>
        <extracomment>%1 says why, as in &quot;No display is set (DISPLAY is empty)&quot;.</extracomment>
        <translation>%1, daher kann sich das Fenster nicht öffnen; die Befehle list und export brauchen keine.</translation>
    </message>
</context>
<context>
    <name>PasswordFile</name>
    <message>
        <source>The password file &quot;%1&quot; could not be read: %2.</source>
        <translation>Die Passwortdatei „%1“ konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is not a regular file.</source>
        <translation>Die Passwortdatei „%1“ ist keine normale Datei.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; belongs to another user.</source>
        <translation>Die Passwortdatei „%1“ gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; is open to other users (mode %2); chmod 600 makes it yours alone.</source>
        <translation>Die Passwortdatei „%1“ ist für andere Benutzer offen (Modus %2); chmod 600 macht sie zu Ihrer allein.</translation>
    </message>
    <message>
        <source>The password file &quot;%1&quot; was replaced while it was opened.</source>
        <translation>Die Passwortdatei „%1“ wurde beim Öffnen ersetzt.</translation>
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
    <name>TerminalProgress</name>
    <message>
        <source>Waiting for the service</source>
        <translation>Warten auf den Dienst</translation>
    </message>
    <message>
        <source>Receiving %1</source>
        <translation>Empfange %1</translation>
    </message>
    <message>
        <source>Receiving %1 of %2 (%3 %)</source>
        <translation>Empfange %1 von %2 (%3 %)</translation>
    </message>
    <message>
        <source> — Ctrl+C cancels</source>
        <translation> — Strg+C bricht ab</translation>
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
