<?php
// Marrowind Rivu Vivo chat server.
// The operator login; the designer puts the chat's own values in here on every save.
$THE_ADMIN_USER = 'Administrator';
$THE_ADMIN_PASS = '';

// ---------------------------------------------------------------------------
// Settings of this site. Every one may stay as it is.
// ---------------------------------------------------------------------------

// Where the chats are kept. Empty: an SQLite file made on first use, nothing
// to set up. A site served by several web servers names one shared database
// here as a PDO data source, with its user and password, for example
//   'mysql:host=db.example.com;dbname=chat;charset=utf8mb4'   (MariaDB, MySQL)
//   'pgsql:host=db.example.com;dbname=chat'                    (PostgreSQL)
// The script makes its tables in that database itself.
$RIVU_DATABASE = '';
$RIVU_DATABASE_USER = '';
$RIVU_DATABASE_PASSWORD = '';

// The folder of the SQLite file. Empty: a folder "rivuvivo_data" beside this
// script, which a .htaccess refuses to Apache's visitors; on nginx add the
// rule from the README, or better name a folder outside the web root here,
// for example '/var/lib/rivuvivo'. The web server's user must be able to write to it.
$RIVU_DATA_FOLDER = '';

// Closed chats and their messages are deleted this many days after their last
// message (0: kept forever).
$RIVU_PURGE_DAYS = 30;

// Behind a reverse proxy or CDN every request comes from the proxy. List the
// proxies' addresses or networks here (for example '127.0.0.1, 10.0.0.0/8')
// and the visitor's address they forward (X-Forwarded-For) is believed.
$RIVU_TRUSTED_PROXIES = '';

// Pages of other sites that may talk to this script, as origins separated by
// commas (for example 'https://www.example.com'). Empty: only pages of the
// script's own site, and the designer's operator view.
$RIVU_ALLOWED_ORIGINS = '';

// Limits that keep one visitor from filling the disk. A conversation may send
// SEND_BURST messages at once and then one every 1/SEND_RATE seconds; all the
// conversations of one address together ADDRESS_BURST, then ADDRESS_RATE a second.
$RIVU_SEND_RATE = 0.5;
$RIVU_SEND_BURST = 8;
$RIVU_ADDRESS_RATE = 5;
$RIVU_ADDRESS_BURST = 40;
$RIVU_MAX_MESSAGES_PER_CHAT = 1000;
$RIVU_MAX_STORED_MB = 500;          // all stored messages together
// What one chat, and all the chats opened from one address together, may keep.
// The operator's answers are always kept; when the store is nearly full the
// oldest closed chats are deleted to make room.
$RIVU_MAX_STORED_KB_PER_CHAT = 1024;
$RIVU_MAX_STORED_MB_PER_ADDRESS = 5;

// Failed logins from all addresses together within five minutes, after which
// logins wait for the five minutes to pass. An operator already signed in
// keeps working.
$RIVU_MAX_LOGIN_FAILURES = 50;

// Chats one address may have open at once. A chat opened beyond these hands
// out again the oldest one nobody has written in yet; when every one of them
// has messages, the visitor is asked to wait for an answer there.
$RIVU_MAX_CHATS_PER_ADDRESS = 3;

// When visitors are answered: 'always', or days and hours such as
// 'Mon-Fri 09:00-17:00, Sat 10:00-13:00' ('never': messages only). Outside
// them visitors are told so and may leave a message, as when nobody is online.
// The hours are those of the time zone below (empty: the web server's own),
// for example 'Europe/Berlin'.
$RIVU_OFFICE_HOURS = 'always';
$RIVU_TIME_ZONE = '';

// Each message a visitor leaves while nobody can answer is e-mailed here
// (PHP's mail()), with the visitor's address for the answer when given; for
// example 'chat@example.com', several separated by commas. Empty: no e-mail.
$RIVU_NOTIFY_EMAIL = '';
