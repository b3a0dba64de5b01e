<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
  <context>
    <name>MainWindow</name>
    <message>
      <source>Firmware files</source>
      <translation>Файлы прошивки</translation>
    </message>
    <message>
      <source>All files</source>
      <translation>Все файлы</translation>
    </message>
  </context>
  <context>
    <name>UpdexDialog</name>
    <message>
      <source>Firmware update</source>
      <translation>Обновление прошивки</translation>
    </message>
    <message>
      <source>launch update process</source>
      <translation>запуск процесса обновления</translation>
    </message>
    <message>
      <source>Hide details...</source>
      <translation>Скрыть подробности...</translation>
    </message>
    <message>
      <source>Show details...</source>
      <translation>Показать подробности...</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>Ошибка</translation>
    </message>
    <message>
      <source>Done successfully</source>
      <translation>Успешно выполнено</translation>
    </message>
    <message>
      <source>Cannot execute updex process</source>
      <translation>Не удалось запустить процесс updex</translation>
    </message>
    <message>
      <source>The update is still running. Stop it?</source>
      <translation>Обновление ещё выполняется. Прервать его?</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Прервать</translation>
    </message>
    <message>
      <source>Continue</source>
      <translation>Продолжить</translation>
    </message>
  </context>
  <context>
    <name>UpdexOutRecord</name>
    <message>
      <source>Check input parameters</source>
      <translation>Проверка входных параметров</translation>
    </message>
    <message>
      <source>Open device</source>
      <translation>Открытие устройства</translation>
    </message>
    <message>
      <source>Check device information</source>
      <translation>Проверка информации об устройстве</translation>
    </message>
    <message>
      <source>Get device mode</source>
      <translation>Получение режима устройства</translation>
    </message>
    <message>
      <source>Check device mode</source>
      <translation>Проверка режима устройства</translation>
    </message>
    <message>
      <source>Get bootloader version</source>
      <translation>Получение версии загрузчика</translation>
    </message>
    <message>
      <source>Get device state flags</source>
      <translation>Получение флагов состояния устройства</translation>
    </message>
    <message>
      <source>Get bootloader features</source>
      <translation>Получение возможностей загрузчика</translation>
    </message>
    <message>
      <source>Check bootloader version</source>
      <translation>Проверка версии загрузчика</translation>
    </message>
    <message>
      <source>Write protected data</source>
      <translation>Запись защищённых данных</translation>
    </message>
    <message>
      <source>Write firmware</source>
      <translation>Запись прошивки</translation>
    </message>
    <message>
      <source>Write signature/hash</source>
      <translation>Запись подписи/хеша</translation>
    </message>
    <message>
      <source>Recovery main firmware</source>
      <translation>Восстановление основной прошивки</translation>
    </message>
    <message>
      <source>Start application</source>
      <translation>Запуск приложения</translation>
    </message>
    <message>
      <source>Utility error</source>
      <translation>Ошибка утилиты</translation>
    </message>
    <message>
      <source>Device error</source>
      <translation>Ошибка устройства</translation>
    </message>
    <message>
      <source>Interface error</source>
      <translation>Ошибка интерфейса</translation>
    </message>
    <message>
      <source>Done successfully</source>
      <translation>Успешно выполнено</translation>
    </message>
    <message>
      <source>Invalid input parameter</source>
      <translation>Неверный входной параметр</translation>
    </message>
    <message>
      <source>Insufficient input arguments</source>
      <translation>Недостаточно входных аргументов</translation>
    </message>
    <message>
      <source>Specified invalid interface</source>
      <translation>Указан неверный интерфейс</translation>
    </message>
    <message>
      <source>Cannot open firmware file</source>
      <translation>Не удалось открыть файл прошивки</translation>
    </message>
    <message>
      <source>Cannot open signature file</source>
      <translation>Не удалось открыть файл подписи</translation>
    </message>
    <message>
      <source>Cannot open hash file</source>
      <translation>Не удалось открыть файл хеша</translation>
    </message>
    <message>
      <source>Memory allocation error</source>
      <translation>Ошибка выделения памяти</translation>
    </message>
    <message>
      <source>Resource allocation error</source>
      <translation>Ошибка выделения ресурсов</translation>
    </message>
    <message>
      <source>Bootloader device not found</source>
      <translation>Устройство с загрузчиком не найдено</translation>
    </message>
    <message>
      <source>IO request failed</source>
      <translation>Ошибка запроса ввода-вывода</translation>
    </message>
    <message>
      <source>Invalid device name</source>
      <translation>Неверное имя устройства</translation>
    </message>
    <message>
      <source>Invalid serial number</source>
      <translation>Неверный серийный номер</translation>
    </message>
    <message>
      <source>Device not in bootloader mode</source>
      <translation>Устройство не в режиме загрузчика</translation>
    </message>
    <message>
      <source>Bootloader doesn't support burn withot start application</source>
      <translation>Загрузчик не поддерживает запись без запуска приложения</translation>
    </message>
    <message>
      <source>Bootloader doesn't support recovery operation</source>
      <translation>Загрузчик не поддерживает операцию восстановления</translation>
    </message>
    <message>
      <source>Invalid output format specified</source>
      <translation>Указан неверный формат вывода</translation>
    </message>
    <message>
      <source>Bootloader doesn't support protection data</source>
      <translation>Загрузчик не поддерживает защищённые данные</translation>
    </message>
    <message>
      <source>Cannot open file with protected data</source>
      <translation>Не удалось открыть файл с защищёнными данными</translation>
    </message>
    <message>
      <source>Invalid rs baudrate specified</source>
      <translation>Указана неверная скорость RS</translation>
    </message>
    <message>
      <source>Invalid rs parity specified</source>
      <translation>Указана неверная чётность RS</translation>
    </message>
    <message>
      <source>Invalid modbus address specified</source>
      <translation>Указан неверный адрес Modbus</translation>
    </message>
    <message>
      <source>Cannot create modbus context</source>
      <translation>Не удалось создать контекст Modbus</translation>
    </message>
    <message>
      <source>Cannot set modbus address</source>
      <translation>Не удалось установить адрес Modbus</translation>
    </message>
    <message>
      <source>Cannot open modbus port</source>
      <translation>Не удалось открыть порт Modbus</translation>
    </message>
    <message>
      <source>Cannot read modbus registers</source>
      <translation>Не удалось прочитать регистры Modbus</translation>
    </message>
    <message>
      <source>Cannot write modbus registers</source>
      <translation>Не удалось записать регистры Modbus</translation>
    </message>
    <message>
      <source>Cannot create socket for TFTP operations</source>
      <translation>Не удалось создать сокет для операций TFTP</translation>
    </message>
    <message>
      <source>Send TFTP packet error</source>
      <translation>Ошибка отправки пакета TFTP</translation>
    </message>
    <message>
      <source>Receive TFTP packet error</source>
      <translation>Ошибка приёма пакета TFTP</translation>
    </message>
    <message>
      <source>Invalid format of received TFTP packet</source>
      <translation>Неверный формат принятого пакета TFTP</translation>
    </message>
    <message>
      <source>TFTP packet response timeout</source>
      <translation>Истекло время ожидания ответа на пакет TFTP</translation>
    </message>
    <message>
      <source>Invalid TFTP host address specified</source>
      <translation>Указан неверный адрес узла TFTP</translation>
    </message>
    <message>
      <source>Invalid UDP port for TFTP interface specified</source>
      <translation>Указан неверный порт UDP для интерфейса TFTP</translation>
    </message>
    <message>
      <source>Invalid TFTP block size specified</source>
      <translation>Указан неверный размер блока TFTP</translation>
    </message>
    <message>
      <source>Receive TFTP error packet</source>
      <translation>Принят пакет ошибки TFTP</translation>
    </message>
    <message>
      <source>Received TFTP packets overflow</source>
      <translation>Переполнение принятых пакетов TFTP</translation>
    </message>
    <message>
      <source>Receive insufficient data over TFTP</source>
      <translation>По TFTP принято недостаточно данных</translation>
    </message>
    <message>
      <source>Received not expected TFTP packet</source>
      <translation>Принят неожиданный пакет TFTP</translation>
    </message>
    <message>
      <source>Socket system initialization error</source>
      <translation>Ошибка инициализации системы сокетов</translation>
    </message>
    <message>
      <source>Signature check failed</source>
      <translation>Ошибка проверки подписи</translation>
    </message>
    <message>
      <source>Cannot write unstable firmware as reserve copy</source>
      <translation>Нельзя записать нестабильную прошивку как резервную копию</translation>
    </message>
    <message>
      <source>Firmware file is invalid or for another device type</source>
      <translation>Файл прошивки неверен или предназначен для другого типа устройства</translation>
    </message>
    <message>
      <source>Incorrect sign for start write firmware</source>
      <translation>Неверный признак начала записи прошивки</translation>
    </message>
    <message>
      <source>Write this type of firmware is disabled</source>
      <translation>Запись этого типа прошивки запрещена</translation>
    </message>
    <message>
      <source>Flash memory write error</source>
      <translation>Ошибка записи флеш-памяти</translation>
    </message>
    <message>
      <source>Invalid start address in firmware</source>
      <translation>Неверный начальный адрес в прошивке</translation>
    </message>
    <message>
      <source>Invalid request data length</source>
      <translation>Неверная длина данных запроса</translation>
    </message>
    <message>
      <source>Invalid command</source>
      <translation>Неверная команда</translation>
    </message>
    <message>
      <source>Unpack operation is not supported</source>
      <translation>Операция распаковки не поддерживается</translation>
    </message>
    <message>
      <source>Unpack operation is not complete</source>
      <translation>Операция распаковки не завершена</translation>
    </message>
    <message>
      <source>Firmware integrity check error</source>
      <translation>Ошибка проверки целостности прошивки</translation>
    </message>
    <message>
      <source>Invalid flash write sector</source>
      <translation>Неверный сектор записи флеш-памяти</translation>
    </message>
    <message>
      <source>Write firmware without signature is disabled</source>
      <translation>Запись прошивки без подписи запрещена</translation>
    </message>
    <message>
      <source>Invalid firmware hash</source>
      <translation>Неверный хеш прошивки</translation>
    </message>
    <message>
      <source>Write development firmware is disabled</source>
      <translation>Запись отладочной прошивки запрещена</translation>
    </message>
    <message>
      <source>Unsupported special command code</source>
      <translation>Неподдерживаемый код специальной команды</translation>
    </message>
    <message>
      <source>Invalid special command parameters</source>
      <translation>Неверные параметры специальной команды</translation>
    </message>
    <message>
      <source>Invalid special command sign</source>
      <translation>Неверный признак специальной команды</translation>
    </message>
    <message>
      <source>Reserve copy is't present</source>
      <translation>Резервная копия отсутствует</translation>
    </message>
    <message>
      <source>Main application is't present</source>
      <translation>Основное приложение отсутствует</translation>
    </message>
    <message>
      <source>Invalid firmware size</source>
      <translation>Неверный размер прошивки</translation>
    </message>
    <message>
      <source>invalid protection block size</source>
      <translation>Неверный размер защищённого блока</translation>
    </message>
    <message>
      <source>Write protected block is disabled</source>
      <translation>Запись защищённого блока запрещена</translation>
    </message>
    <message>
      <source>Protected block integrity check error</source>
      <translation>Ошибка проверки целостности защищённого блока</translation>
    </message>
    <message>
      <source>Invalid register address</source>
      <translation>Неверный адрес регистра</translation>
    </message>
    <message>
      <source>Operation aborted by another request</source>
      <translation>Операция прервана другим запросом</translation>
    </message>
    <message>
      <source>Invalid xz archive format</source>
      <translation>Неверный формат архива xz</translation>
    </message>
    <message>
      <source>Invalid signature format</source>
      <translation>Неверный формат подписи</translation>
    </message>
    <message>
      <source>Flash compare operation failed</source>
      <translation>Ошибка сравнения флеш-памяти</translation>
    </message>
    <message>
      <source>Flash erase error</source>
      <translation>Ошибка стирания флеш-памяти</translation>
    </message>
    <message>
      <source>Current firmware is not selected</source>
      <translation>Текущая прошивка не выбрана</translation>
    </message>
    <message>
      <source>Unsupported firmware type</source>
      <translation>Неподдерживаемый тип прошивки</translation>
    </message>
    <message>
      <source>Received not complete signature packet</source>
      <translation>Принят неполный пакет подписи</translation>
    </message>
    <message>
      <source>Invalid signature packet format</source>
      <translation>Неверный формат пакета подписи</translation>
    </message>
    <message>
      <source>Unsupported signature cryptographic algorithm</source>
      <translation>Неподдерживаемый криптографический алгоритм подписи</translation>
    </message>
    <message>
      <source>Unsupported signature hash algorithm</source>
      <translation>Неподдерживаемый алгоритм хеширования подписи</translation>
    </message>
  </context>
</TS>
