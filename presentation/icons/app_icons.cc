// SPDX-License-Identifier: MIT
#include "presentation/icons/app_icons.h"

#include <unordered_set>

namespace tarvex::AppIcons {

// Holds the table of named icons and the lookups over it. byName and byCodePoint scan the one list
// from front to back, and deduplicatedEntries derives a second list from it with one entry per
// code point. The order of the table is therefore part of its behaviour: among entries that share
// a name or a code point the first one wins, and the very first entry is the fallback for an
// unknown code. Both lists are built on first use and stay constant, so the references handed out
// remain valid until the program's statics are destroyed, and concurrent reads need no lock.
const std::vector<IconEntry>& all() {
  // The names are keys that data relies on: the manual's JSON files write them as "icon", and
  // renaming or removing one makes parseUserManual throw for a text that still uses it. The values
  // run from 0xE1BB to 0xF0724, in Unicode's private use areas, so they have a shape only in the
  // icon font. Some exceed 0xFFFF, such as 0xF0679 for "mesa": these do not fit in 16 bits and
  // take four bytes in UTF-8 or a surrogate pair in UTF-16. New entries added at the end leave the
  // existing first matches and the fallback as they are.
  static const std::vector<IconEntry> entries{
    {"lugar", 0xF2AC}, {"restaurante", 0xF316}, {"bar", 0xF174}, {"cafe", 0xF175},
    {"parrilla", 0xF248}, {"cocina", 0xF149}, {"helado", 0xF11D}, {"panaderia", 0xEEB9},
    {"pizza", 0xF188}, {"almuerzo", 0xF1A8}, {"cena", 0xEFBF}, {"ramen", 0xF2E9},
    {"desayuno", 0xEEF3}, {"comida_rapida", 0xF049}, {"licor", 0xF16B}, {"vino", 0xF4D2},
    {"pastel", 0xEF0F}, {"celebracion", 0xEF38}, {"tienda", 0xF3EE}, {"carrito", 0xF37F},
    {"inventario", 0xF134}, {"delivery", 0xEFAC}, {"envio", 0xF18E}, {"room_service", 0xF320},
    {"mesa", 0xF0679}, {"silla", 0xEF3D}, {"terraza", 0xEFA6}, {"playa", 0xEEC6},
    {"parque", 0xF25C}, {"musica", 0xF1FB}, {"microfono", 0xF1CB}, {"altavoz", 0xF3C1},
    {"pelicula", 0xF1F5}, {"baloncesto", 0xF3C8}, {"futbol", 0xF3D5}, {"videojuegos", 0xF3CA},
    {"casino", 0xEF32}, {"piscina", 0xF2BF}, {"gimnasio", 0xF07A}, {"spa", 0xF3BB},
    {"flores", 0xF17B}, {"eco", 0xF005}, {"gota", 0xF0695}, {"limpieza", 0xEF56},
    {"herramientas", 0xF0DF}, {"construir", 0xEF06}, {"dispositivos", 0xEFBB}, {"computadora", 0xEF74},
    {"telefono", 0xF290}, {"wifi", 0xF4CC}, {"impresora", 0xF2CE}, {"banco", 0xEE32},
    {"ahorro", 0xF336}, {"dinero", 0xEEA2}, {"recibo", 0xF2EF}, {"pagos", 0xF266},
    {"trabajo", 0xF4D5}, {"negocio", 0xEF0B}, {"credencial", 0xEEB8}, {"gente", 0xF26C},
    {"soporte", 0xF403}, {"auriculares_mic", 0xF0EE}, {"parqueo", 0xF185}, {"gasolina", 0xF17C},
    {"auto", 0xEFC6}, {"plaga", 0xF283}, {"medico", 0xF1BE}, {"seguridad", 0xF34C},
    {"cerradura", 0xF197}, {"llave", 0xF0624}, {"bombilla", 0xF164}, {"rayo", 0xEEDD},
    {"plomeria", 0xF2B8}, {"electricidad", 0xF016}, {"lavanderia", 0xF180}, {"tintoreria", 0xEFFB},
    {"etiqueta", 0xF184}, {"vender", 0xF353}, {"categoria", 0xEF37}, {"casa_trabajo", 0xF109},
    {"tarjeta_credito", 0xEF8F}, {"celular", 0xF286}, {"qr", 0xF2D9}, {"billetera", 0xF0724},
    {"campaña", 0xEF27}, {"documento", 0xEFAE}, {"escudo", 0xF379}, {"nube", 0xEF62},
    {"escuela", 0xF33C}, {"avion", 0xF086}, {"apoyo", 0xF06A4}, {"supermercado", 0xF17D},
    {"mascotas", 0xF285}, {"niños", 0xEF4F}, {"auriculares", 0xF0ED}, {"tv", 0xF46B},
    {"taxi", 0xF18F}, {"tren", 0xF458}, {"bus", 0xEF09}, {"estacion_carga", 0xF02B},
    {"reciclaje", 0xF0651}, {"construccion", 0xEF78}, {"arquitectura", 0xEE81}, {"ingenieria", 0xF022},
    {"ciencia", 0xF33D}, {"biotecnologia", 0xEECF}, {"ideas", 0xF0681}, {"voluntariado", 0xF4A9},
    {"donut", 0xEFE8}, {"regalo", 0xEF2D}, {"canjear", 0xF2F4}, {"descuento", 0xF06A3},
    {"tendencia_alza", 0xF462}, {"tendencia_baja", 0xF460}, {"grafico_circular", 0xE4C5}, {"grafico_barras", 0xEEBC},
    {"analitica", 0xEE74}, {"evaluacion", 0xEE95}, {"balanza", 0xF05C1}, {"martillo_juez", 0xF0C0},
    {"politica", 0xF2BC}, {"usuario_verificado", 0xF47D}, {"fabrica", 0xF05F7}, {"agricultura", 0xEE54},
    {"casa", 0xF107}, {"casa_redondeada", 0xF7F5}, {"edificio", 0xEE7A}, {"oficina", 0xEF0A},
    {"reunion", 0xF1C0}, {"puerta", 0xEFEB}, {"elevator", 0xF017}, {"escalera", 0xF3DB},
    {"rampa", 0xF064F}, {"ventana", 0xF4D1}, {"balcon", 0xEEBA}, {"jardin", 0xF4DA},
    {"garaje", 0xF0BF}, {"cobertizo", 0xF248}, {"valla", 0xF051}, {"ladrillo", 0xF0B6},
    {"techo", 0xF31D}, {"persona", 0xF27B}, {"grupo", 0xF0D9}, {"grupos", 0xF0DB},
    {"familia", 0xF046}, {"amigo", 0xF01F}, {"manos", 0xF250}, {"pulgar_arriba", 0xF440},
    {"pulgar_abajo", 0xF43D}, {"corazon", 0xF04B}, {"estrella", 0xF3E0}, {"estrella_rellena", 0xF01D4},
    {"trofeo", 0xF01A}, {"medalla", 0xF1CD}, {"premio", 0xF47C}, {"check", 0xEF48},
    {"check_simple", 0xEF49}, {"cruz", 0xEF5A}, {"advertencia", 0xF4AE}, {"error", 0xE238},
    {"info", 0xE33D}, {"ayuda", 0xE30B}, {"pregunta", 0xF064C}, {"buscar", 0xF34B},
    {"filtrar", 0xF068}, {"ordenar", 0xF3B6}, {"configuracion", 0xF36E}, {"ajustes", 0xF466},
    {"menu", 0xF1C4}, {"mas", 0xEE47}, {"menos", 0xF2FE}, {"editar", 0xF00D},
    {"lapiz", 0xEF8D}, {"eliminar", 0xEFAA}, {"papelera", 0xE1BB}, {"archivo", 0xF091},
    {"carpeta_abierta", 0xF090}, {"subir", 0xF05D}, {"descargar", 0xF05B}, {"adjuntar", 0xEEA1},
    {"compartir", 0xF378}, {"enlace", 0xF169}, {"email", 0xF018}, {"correo", 0xE3C4},
    {"chat", 0xEF44}, {"mensaje", 0xF1C6}, {"foro", 0xF0B0}, {"notificacion", 0xF237},
    {"campana", 0xF234}, {"silencio", 0xF236}, {"calendario", 0xF051F}, {"fecha", 0xEFA5},
    {"reloj", 0xEE2D}, {"hora", 0xF339}, {"alarma", 0xEE66}, {"cronometro", 0xF44A},
    {"arena", 0xF111}, {"sol", 0xF4BC}, {"luna", 0xEF9F}, {"clima", 0xEF62},
    {"lluvia", 0xF46D}, {"nieve", 0xEE29}, {"fuego", 0xF17A}, {"tierra", 0xF2D4},
    {"mapa", 0xF1AE}, {"gps", 0xF1FE}, {"navegacion", 0xF204}, {"explorar", 0xF037},
    {"brujula", 0xEF72}, {"pin", 0xF2D7}, {"ruta", 0xF0658}, {"bicicleta", 0xEFC0},
    {"caminar", 0xEFD0}, {"moto", 0xF1F0}, {"barco", 0xF330}, {"avion_despegue", 0xF085},
    {"cohete", 0xF0653}, {"satelite", 0xF0659}, {"globo", 0xF43A}, {"temperatura", 0xEFB8},
    {"aire", 0xEE55}, {"ventilador", 0xF06FE}, {"bateria", 0xEEC2}, {"enchufe", 0xF2C5},
    {"cable", 0xEF0D}, {"antena", 0xF369}, {"router", 0xF325}, {"servidor", 0xEFD4},
    {"base_datos", 0xF3EC}, {"codigo", 0xEF66}, {"terminal", 0xF067D}, {"bug", 0xEF04},
    {"api", 0xEE7B}, {"despliegue", 0xF0654}, {"actualizar", 0xF41A}, {"descargar_actualizacion", 0xEFF2},
    {"instalar", 0xF0619}, {"backup", 0xEEB6}, {"restore", 0xF318}, {"sincronizar", 0xF414},
    {"cloud_sync", 0xF05C9}, {"cloud_upload", 0xEF64}, {"cloud_download", 0xEF60}, {"seguridad_datos", 0xF34C},
    {"huella", 0xF075}, {"cara", 0xF040}, {"reconocimiento", 0xF041}, {"qr_scan", 0xF2DA},
    {"barcode", 0xF2D8}, {"camara", 0xEF23}, {"foto", 0xF29E}, {"galeria", 0xF29D},
    {"video", 0xF48C}, {"film", 0xF1F3}, {"reproductor", 0xF2B1}, {"pausar", 0xF262},
    {"detener", 0xF3E9}, {"saltar", 0xF3A0}, {"repetir", 0xF305}, {"lista", 0xF16D},
    {"cuadricula", 0xF0D7}, {"ver", 0xF4A1}, {"ocultar", 0xF4A0}, {"ojo", 0xF2FF},
    {"lupa", 0xF4DC}, {"reducir", 0xF4DE}, {"pantalla_completa", 0xF0B9}, {"salir_pantalla", 0xF0B8},
    {"rotar", 0xF323}, {"zoom", 0xF079}, {"colores", 0xEF6B}, {"paleta", 0xF24F},
    {"pincel", 0xEF02}, {"dibujo", 0xF05ED}, {"formato", 0xF0A8}, {"texto", 0xF42C},
    {"fuente", 0xF096}, {"negrita", 0xF09C}, {"cursiva", 0xF0A3}, {"subrayado", 0xF0AF},
    {"alinear_izquierda", 0xF09A}, {"alinear_centro", 0xF098}, {"alinear_derecha", 0xF09B}, {"justificar", 0xF099},
    {"lista_numerada", 0xF0A6}, {"lista_puntos", 0xF0A5}, {"citar", 0xF0A9}, {"indentar", 0xF0A2},
    {"sangria", 0xF0A1}, {"espaciado", 0xF0A4}, {"tamaño_texto", 0xF0AB}, {"color_texto", 0xF0A0},
    {"resaltar", 0xF0FF}, {"libro", 0xEEDF}, {"libro_abierto", 0xF1C2}, {"periodico", 0xF0639},
    {"diccionario", 0xEEAF}, {"biblioteca", 0xF181}, {"cuaderno", 0xF230}, {"notas", 0xF3E8},
    {"tarea", 0xEE98}, {"proyecto", 0xEE36}, {"flujo", 0xEE36}, {"kanban", 0xF0690},
    {"tablero", 0xEFA1}, {"ventanas", 0xF4D1}, {"pestañas", 0xF41B}, {"navegador", 0xF4C1},
    {"idioma", 0xF14F}, {"traducir", 0xF45E}, {"teclado", 0xF144}, {"mouse", 0xF1F1},
    {"joystick", 0xF3CA}, {"consola", 0xF0BD}, {"dado", 0xEF32}, {"cartas", 0xF3F6},
    {"ajedrez", 0xF03F}, {"rompecabezas", 0xF03F}, {"bola", 0xF3C7}, {"tenis", 0xF3D6},
    {"voleibol", 0xF3D7}, {"golf", 0xF3CC}, {"natacion", 0xF2BF}, {"boxeo", 0xF3D0},
    {"carreras", 0xF3D4}, {"trofeo2", 0xF01A}, {"medalla2", 0xF06A1}, {"corona", 0xF707},
    {"bandera", 0xF07B}, {"circulo", 0xEF53}, {"cuadrado", 0xF0666}, {"triangulo", 0xEF40},
    {"diamante", 0xF05E7}, {"corazon_roto", 0xF060F}, {"sonrisa", 0xF35E}, {"triste", 0xF35B},
    {"neutral", 0xF35C}, {"contento", 0xF360}, {"molesto", 0xF35F}, {"wink", 0xF35D},
    {"calendario_hoy", 0xEF11}, {"evento", 0xF02F}, {"recordatorio", 0xF237}, {"tarea_pendiente", 0xF268},
    {"reloj_arena", 0xF10F}, {"cronometro2", 0xF44A}, {"reloj_alarma", 0xEE2B}, {"bedtime", 0xEECB},
    {"despertar", 0xEE65}, {"posponer", 0xF3AF}, {"historial", 0xF102}, {"deshacer", 0xF46F},
    {"rehacer", 0xF2F5}, {"cortar", 0xEF80}, {"copiar", 0xEF7F}, {"pegar", 0xEF82},
    {"guardar", 0xF334}, {"guardar_todo", 0xF334}, {"nuevo", 0xF055}, {"borrar", 0xEF58},
    {"vaciar", 0xEFAB}, {"archivo_nuevo", 0xF22E}, {"carpeta_nueva", 0xEF8C}, {"comprimir", 0xF0602},
    {"extraer", 0xF46E}, {"sobre", 0xF247}, {"bandeja", 0xF126}, {"reenviar", 0xF0B4},
    {"responder", 0xF30C}, {"responder_todo", 0xF30B}, {"enviar", 0xF355}, {"borrador", 0xEFF4},
    {"suscribir", 0xF3FB}, {"boletin", 0xF327}, {"wifi_off", 0xF4CB}, {"signal", 0xF38A},
    {"bluetooth", 0xEED7}, {"nfc", 0xF211}, {"usb", 0xF47B}, {"hdmi", 0xF36C},
    {"cast", 0xEF35}, {"pantalla", 0xF344}, {"proyector", 0xF05CB}, {"presentacion", 0xF3A3},
    {"grafico_lineas", 0xF382}, {"grafico_area", 0xF05BB}, {"dispersion", 0xF338}, {"candlestick", 0xF05C5},
    {"finanzas", 0xEEA2}, {"moneda", 0xF1DD}, {"efectivo", 0xF266}, {"tarjeta", 0xEF8F},
    {"transferencia", 0xEE32}, {"cripto", 0xF054A}, {"eur", 0xF029}, {"libra", 0xF05D9},
    {"yen", 0xF05DC}, {"rublo", 0xF05DA}, {"franco", 0xF05D7}, {"lira", 0xF05D8},
    {"won", 0xF05DC}, {"rupia", 0xF05DB}, {"peso", 0xF05D6}, {"tienda2", 0xF3ED},
    {"centro_comercial", 0xF37D}, {"carrito2", 0xF37F}, {"cesta", 0xF37E}, {"compra", 0xEF4A},
    {"factura", 0xF2F0}, {"ticket", 0xEF75}, {"cupon", 0xF184}, {"oferta", 0xF353},
    {"promocion", 0xEF27}, {"anuncio", 0xF05B5}, {"marketing", 0xEE74}, {"seo", 0xF34B},
    {"estadisticas", 0xEEBC}, {"reporte", 0xEE95}, {"kpi", 0xF132}, {"meta", 0xF07B},
    {"progreso", 0xF462}, {"retroceso", 0xF460}, {"plano", 0xEE81}, {"regla", 0xF3F1},
    {"compas", 0xF037}, {"escuadra", 0xF3D8}, {"medicion", 0xF3D8}, {"nivel", 0xF10A},
    {"tornillo", 0xF0E0}, {"tuerca", 0xF324}, {"martillo", 0xEF06}, {"llave_inglesa", 0xF0DF},
    {"sierra", 0xF0E0}, {"pintura", 0xF0A8}, {"rodillo", 0xF0A8}, {"andamio", 0xEF78},
    {"grua", 0xEF78}, {"excavadora", 0xEE54}, {"tractor", 0xEE54}, {"semilla", 0xF0CF},
    {"planta", 0xF3BB}, {"arbol", 0xF25C}, {"bosque", 0xF0603}, {"hoja", 0xF005},
    {"regadera", 0xF0695}, {"sol2", 0xF4BC}, {"amanecer", 0xF4BD}, {"atardecer", 0xEEF7},
    {"noche", 0xEF9F}, {"estrella2", 0xF3E0}, {"luna2", 0xF215}, {"planeta", 0xF2D4},
    {"mundo", 0xF14F}, {"globo2", 0xF2D4}, {"volcan", 0xF0723}, {"terremoto", 0xF2D4},
    {"inundacion", 0xF071F}, {"tormenta", 0xF071B}, {"niebla", 0xEF62}, {"viento", 0xEE55},
    {"tornado", 0xF071C}, {"aurora", 0xF4BD}, {"corazon2", 0xF04B}, {"salud", 0xF0F2},
    {"vacuna", 0xF068B}, {"pastilla", 0xF1BF}, {"farmacia", 0xF186}, {"hospital", 0xF17E},
    {"ambulancia", 0xF05F4}, {"doctor", 0xF1BE}, {"estetoscopio", 0xF0635}, {"corazon_salud", 0xF060F},
    {"sangre", 0xEED2}, {"cerebro", 0xF2D2}, {"mente", 0xF352}, {"yoga", 0xF352},
    {"meditar", 0xF352}, {"dormir", 0xEECB}, {"cama", 0xEEC7}, {"sofa", 0xEF3D},
    {"mesa2", 0xF0679}, {"lampara", 0xF163}, {"foco", 0xF164}, {"vela", 0xE37C},
    {"chimenea", 0xF077}, {"estufa", 0xF43A}, {"aire_acondicionado", 0xEE29}, {"ventilador2", 0xF06FE},
    {"calefaccion", 0xF43A}, {"refrigerador", 0xF149}, {"microondas", 0xF1CC}, {"tostadora", 0xF1CC},
    {"licuadora", 0xEED0}, {"cafetera", 0xEF67}, {"olla", 0xF2E9}, {"sarten", 0xF248},
    {"cuchillo", 0xF316}, {"cuchara", 0xF2E9}, {"plato", 0xEFBF}, {"vaso", 0xF174},
    {"taza", 0xF175}, {"botella", 0xF16B}, {"cubiertos", 0xF316}, {"servilleta", 0xEF56},
    {"menu2", 0xF1C2}, {"receta", 0xF2EF}, {"ingredientes", 0xF134}, {"proveedor", 0xF18E},
    {"camion", 0xF18E}, {"furgoneta", 0xEFAC}, {"paquete", 0xF134}, {"caja", 0xEE82},
    {"contenedor", 0xEE6E}, {"almacen", 0xF0693}, {"bodega", 0xF0693}, {"estanteria", 0xF3EC},
    {"palet", 0xF134}, {"carretilla", 0xEE54}, {"montacargas", 0xEE54}, {"báscula", 0xF065B},
    {"pesa", 0xF1E2}, {"termometro", 0xEFB8}, {"humedad", 0xF0695}, {"calidad", 0xF47C},
    {"certificado", 0xF06A1}, {"auditoria", 0xF045}, {"inspeccion", 0xEF4A}, {"conformidad", 0xF32B},
    {"norma", 0xF0C0}, {"ley", 0xF05C1}, {"justicia", 0xF0C0}, {"juicio", 0xF0C0},
    {"abogado", 0xF2BC}, {"contrato", 0xEFAE}, {"firma", 0xF05ED}, {"sello", 0xEE7F},
    {"notario", 0xF47D}, {"identidad", 0xEEB8}, {"pasaporte", 0xEF2E}, {"visa", 0xEF2E},
    {"licencia", 0xEF2E}, {"permiso", 0xEE9B}, {"autorizacion", 0xF0624}, {"acceso", 0xF198},
    {"salir", 0xF199}, {"entrar", 0xF198}, {"registro", 0xEE7D}, {"usuario", 0xF27B},
    {"admin", 0xEE53}, {"supervisor", 0xF402}, {"gerente", 0xF1AC}, {"empleado", 0xEEB8},
    {"cliente", 0xE497}, {"proveedor2", 0xF18E}, {"socio", 0xF06A4}, {"inversor", 0xF462},
    {"socio_comercial", 0xEF0B}, {"empresa", 0xEF0B}, {"startup", 0xF0653}, {"innovacion", 0xF0681},
    {"creatividad", 0xF164}, {"estrategia", 0xF03F}, {"plan", 0xEE36}, {"objetivo", 0xF07B},
    {"vision", 0xF4A1}, {"mision", 0xF0653}, {"valor", 0xF3E0}, {"premio2", 0xF01A},
    {"reconocimiento", 0xF47C}, {"logro", 0xF1CD}, {"exito", 0xEF48}, {"fallo", 0xE238},
    {"problema", 0xF4AE}, {"alerta", 0xF233}, {"urgente", 0xF2CF}, {"importante", 0xF14B},
    {"critico", 0xEF9E}, {"informacion", 0xE33D}, {"ayuda2", 0xE30B}, {"soporte2", 0xF403},
    {"faq", 0xF2E2}, {"manual", 0xF1C2}, {"guia", 0xF1AE}, {"tutorial", 0xF33C},
    {"capacitacion", 0xF33C}, {"curso", 0xEF34}, {"clase", 0xF33C}, {"examen", 0xF045},
    {"diploma", 0xF33C}, {"certificado2", 0xF06A1}, {"grado", 0xF33C}, {"universidad", 0xF33C},
    {"investigacion", 0xF33D}, {"laboratorio", 0xEECF}, {"experimento", 0xF33D}, {"formula", 0xEF10},
    {"matematicas", 0xEF10}, {"calculadora", 0xEF10}, {"numero", 0xF2AA}, {"porcentaje", 0xF063F},
    {"mas_menos", 0xEE3F}, {"multiplicar", 0xEF5A}, {"dividir", 0xF10B}, {"igual", 0xEFF5},
    {"pi", 0xEF10}, {"infinito", 0xEE6F}, {"sigma", 0xF0BA}, {"funcion", 0xF0BA},
    {"grafico_funcion", 0xF382}, {"angulo", 0xEF40}, {"circulo2", 0xEF53}, {"esfera", 0xEF53},
    {"cubo", 0xF0666}, {"cilindro", 0xF06E7}, {"cono", 0xEF40}, {"piramide", 0xEF40},
    {"estrella3", 0xF3E0}, {"pentagono", 0xF063E}, {"hexagono", 0xF0610}, {"octagono", 0xF0610},
    {"corazon3", 0xF04B}, {"diamante2", 0xF05E7}, {"trebol", 0xEF32}, {"pica", 0xEF32},
    {"corazón_carta", 0xEF32}, {"diamante_carta", 0xEF32}, {"contactless", 0xEF7D}, {"nfc", 0xF211},
    {"wallet_bancario", 0xEE33}, {"pago_movil", 0xF1D2}, {"smartphone", 0xF3A9}, {"token", 0xF0682},
    {"pos_terminal", 0xF2BB}, {"atm", 0xF173}, {"cambio_moneda", 0xF05D6}, {"verificacion_precio", 0xF2CC},
  };
  // The caller gets the shared table itself, so calling this in a loop header copies nothing.
  return entries;
}

// The table reduced to one entry per code point, in table order. No code point is lost, so
// whatever byCodePoint returns occurs here exactly once. Names are lost, however: "parrilla",
// "cobertizo" and "sarten" share 0xF248, and only "parrilla", the first of them, stays. The
// dropped names still work with byName, which reads the full table, so this list must not be used
// to decide whether a name exists.
const std::vector<IconEntry>& deduplicatedEntries() {
  // The lambda runs once, on the first call, and the language makes other threads wait until it
  // has finished. It calls all() itself, so the table is built in time whichever of the two
  // functions is used first. The entries are copies: the address of an entry here differs from
  // that of its counterpart in all().
  static const std::vector<IconEntry> entries = [] {
    std::vector<IconEntry> kept;
    // Holds code points, not names. The second "reconocimiento" is left out because "premio" has
    // already brought in 0xF47C, not because its name occurs twice. The set only answers whether a
    // code was met; the order of the result comes from the vector.
    std::unordered_set<int> seen;
    // insert() reports true in second only when the value was not there yet, so a single call both
    // tests and records. "trofeo" inserts 0xF01A and is kept; "trofeo2" and "premio2" find it
    // present and are skipped. Moving one of those two ahead of "trofeo" would change the name
    // under which the icon is listed.
    for (const IconEntry& entry : all())
      if (seen.insert(entry.codePoint).second) kept.push_back(entry);
    return kept;
  }();
  return entries;
}

// Turns a code that may be absent or unknown into one that the table holds, so the result can be
// used without a check. 0xF316 comes back as 0xF316, while nullopt or 0x41 gives 0xF2AC, the code
// of "lugar". The fallback looks the same as a real request for that icon: a caller that needs to
// know whether its code was found must compare the result with what it passed in.
int byCodePoint(std::optional<int> code) {
  // This tests whether a code is present, not whether it differs from zero. A code of 0 goes
  // through the scan, matches no entry and reaches the same fallback as nullopt.
  if (code) {
    // The full table and the deduplicated list hold the same code points, so scanning either gives
    // the same answer; this one avoids building the second list. An unknown code costs a pass over
    // the whole table.
    for (const IconEntry& entry : all())
      if (entry.codePoint == *code) return entry.codePoint;
  }
  // front() requires a non-empty vector, so the table must keep at least one entry. Whatever
  // stands first is the default icon: an entry inserted before "lugar" would change what absent
  // and unknown codes show.
  return all().front().codePoint;
}

// The strict counterpart of byCodePoint: an unknown name gives nullopt instead of a default, which
// is how manualIcon can report the name it could not find. The comparison is exact, so case and
// accents count. "campana" gives 0xF234 and "campaña" gives 0xEF27, two separate entries, and
// "bascula" finds nothing because the table spells it "báscula".
std::optional<int> byName(std::string_view name) {
  // The first entry with the name decides. "reconocimiento" is listed with 0xF041 and again
  // further down with 0xF47C, and the result is 0xF041; swapping the two would change the icon for
  // each text that uses the name. For "nfc" the order does not matter, as both entries carry
  // 0xF211.
  for (const IconEntry& entry : all())
    if (entry.name == name) return entry.codePoint;
  // An empty name also ends here, since no entry has one. Callers must test the result before
  // reading it.
  return std::nullopt;
}

}  // namespace tarvex::AppIcons
