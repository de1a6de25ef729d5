<?php
// A stand-in for sendmail, named in PHP's sendmail_path: each e-mail that
// PHP's mail() hands over is kept whole as one file in FOLDER, for a test to
// read.
//
//   sendmail_path = "php sendmail_standin.php FOLDER"

$folder = $argv[1] ?? '';
if (!is_dir($folder)) {
    fwrite(STDERR, "sendmail stand-in: no folder $folder\n");
    exit(1);
}
$mail = stream_get_contents(STDIN);
$name = sprintf('%s/%020d-%d.eml', $folder, hrtime(true), getmypid());
exit(file_put_contents($name, $mail) === strlen($mail) ? 0 : 1);
