<?php
// Marrowind Rivu Vivo chat server.
// The operator login; the designer puts the chat's own values in here on every save.
$THE_ADMIN_USER = 'Administrator';
$THE_ADMIN_PASS = 'password';

header("Content-Type: text/plain; charset=utf-8");
echo "ok";
