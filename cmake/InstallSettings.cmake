# Values chosen at installation. They are baked into the build like version information.
set(ALARM_COMPANY_NAME "Orvane" CACHE STRING "Company name shown in the watcher's caption")
set(ALARM_SUPPORT_WEB_HOST "www.orvane.example" CACHE STRING "Support web host of the problem report")
set(ALARM_SUPPORT_EMAIL "support@orvane.example" CACHE STRING "Support e-mail address of the problem report")
set(ALARM_SUPPORT_FAX "+49 000 000000" CACHE STRING "Support fax number of the problem report")
# Written in clear into the delivered password rows; hashed at the first successful login.
set(ALARM_INITIAL_PASSWORD "alarm" CACHE STRING "Initial password of every delivered password row")
